#pragma once

#include <QObject>
#include <QPointer>

#include <concepts>
#include <cstddef>

// A reference to an object that implements the interface `I` and may be deleted while
// it is referred to (a control strip recycled mid-effect, a window closed mid-drag):
// get() answers null from the moment the object's QObject part is gone.
template <typename I> class WeakDelegate final
{
public:
    WeakDelegate() = default;
    WeakDelegate(std::nullptr_t) {}
    template <typename T>
        requires std::derived_from<T, QObject> && std::derived_from<T, I>
    WeakDelegate(T *delegate) : m_object(delegate), m_interface(delegate)
    {
    }

    I *get() const { return m_object ? m_interface : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const WeakDelegate &a, const WeakDelegate &b) { return a.get() == b.get(); }

private:
    QPointer<QObject> m_object;
    I *m_interface = nullptr;
};
