#pragma once

// The one instance of a window class, created on first use. The window derives from
// SingleInstance<Window> last among its bases and befriends it; the instance is registered
// before the window's own constructor body runs, so an accessor call from there never makes a
// second one, and it is gone before the widget's own destruction begins.
template<class Window>
class SingleInstance
{
public:
    static Window *instance()
    {
        if (!s_instance)
            new Window();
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
