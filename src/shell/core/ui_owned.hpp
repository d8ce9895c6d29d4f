#pragma once
// Objects that hold GTK, WebKit or JavaScriptCore references, shared with the
// runtime's workers: whichever thread lets go of the last share, the object
// is destroyed on the user-interface thread, the only one where those
// references may be released.

#include "base/runtime.hpp"

#include <memory>
#include <utility>

namespace quorvane::shell {

template <class T, class... Args>
std::shared_ptr<T> make_ui_owned(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), [](T* object) {
        if (base::on_ui_thread()) {
            delete object;
        } else {
            base::post_ui([object] { delete object; });
        }
    });
}

} // namespace quorvane::shell
