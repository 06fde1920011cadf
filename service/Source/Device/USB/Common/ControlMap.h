#pragma once

#include "parameters/ParameterModelBase.h"

#include <cstdint>
#include <map>
#include <memory>

/** The parameters of a control model by control key (see ControlKey). The map owns the parameter
    models; the device tree owns their nodes. */
using ControlMap = std::map<uint32_t, std::unique_ptr<shared::ParameterModelBase>>;
