#pragma once

#include <sys/resource.h>

namespace corvane::test
{
/** Limits the size of every file this process writes while it lives, so writes fail part-way as
    on a full disk (the limit binds the superuser too). SIGXFSZ is ignored meanwhile, so a write
    over the limit fails with EFBIG instead of ending the process. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes);
    ~ScopedFileSizeLimit();

    /** False when the limit could not be set. */
    bool isActive() const noexcept { return active; }

private:
    struct rlimit previousLimit;
    void (*previousHandler) (int) = nullptr;
    bool active = false;

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;
};
} // namespace corvane::test
