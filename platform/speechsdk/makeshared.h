#pragma once

// Layer-internal: std::make_shared for classes whose constructors are protected so that callers go
// through their factories. A local subclass reaches the constructor on the factory's behalf.

#include <memory>
#include <utility>

namespace speechsdk {
namespace detail {

template <typename T, typename... Args>
std::shared_ptr<T> makeShared(Args &&...args)
{
    struct Shared : T
    {
        explicit Shared(Args &&...a)
            : T(std::forward<Args>(a)...)
        {
        }
    };
    return std::make_shared<Shared>(std::forward<Args>(args)...);
}

} // namespace detail
} // namespace speechsdk
