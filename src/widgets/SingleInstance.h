#pragma once

#include <utility>

// The one instance of a window class, created on first use. The window derives from
// SingleInstance<Window> last among its bases and befriends it; the instance is registered
// before the window's own constructor body runs, so an accessor call from there never makes a
// second one, and it is gone before the widget's own destruction begins.
template<class Window> class SingleInstance
{
public:
    // Arguments reach the constructor of a window this call creates (a dialog's parent window)
    // and are ignored once the window exists.
    template<class... Args> static Window *instance(Args &&...args)
    {
        if (!s_instance)
            new Window(std::forward<Args>(args)...);
        // The cast is made here, never while the base alone is built.
        return static_cast<Window *>(s_instance);
    }
    static bool exists() { return s_instance != nullptr; }

protected:
    SingleInstance() { s_instance = this; }
    ~SingleInstance() { s_instance = nullptr; }

private:
    static inline SingleInstance *s_instance = nullptr;
};
