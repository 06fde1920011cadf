# System libraries besides JUCE, each as one imported target.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Zeroconf through Avahi's dns_sd compatibility library.
find_library(DNSSD_LIBRARY dns_sd REQUIRED)
find_path(DNSSD_INCLUDE_DIR dns_sd.h PATH_SUFFIXES avahi-compat-libdns_sd REQUIRED)
add_library(DnsSd::DnsSd UNKNOWN IMPORTED)
set_target_properties(DnsSd::DnsSd PROPERTIES
  IMPORTED_LOCATION "${DNSSD_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${DNSSD_INCLUDE_DIR}"
  INTERFACE_COMPILE_DEFINITIONS "AVAHI_COMPAT_NOWARN=1")

# USB access.
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
add_library(LibUsb::LibUsb ALIAS PkgConfig::LIBUSB)

# AES-256-CBC and random initialisation vectors.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
