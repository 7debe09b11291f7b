#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// An object (mostly a window) that the main window owns and creates on demand. It is held weakly: a kept
// pop-up that carries WA_DeleteOnClose, or one that Qt's parent tree already took down, reads as absent
// instead of dangling. The class may be only declared where the member is: destroy() deletes through
// QObject, and the typed accessors are instantiated only where they are used, next to the class's header.
template <typename T>
class OwnedObject
{
public:
    OwnedObject() = default;
    OwnedObject(const OwnedObject &) = delete;
    OwnedObject &operator=(const OwnedObject &) = delete;

    OwnedObject &operator=(T *object)
    {
        m_object = object;
        return *this;
    }

    // Holds an object given as a plain QObject, where the class itself is not at hand.
    void reset(QObject *object) { m_object = object; }

    T *get() const { return static_cast<T *>(m_object.data()); }
    T *operator->() const { return get(); }
    operator T *() const { return get(); }
    bool exists() const { return !m_object.isNull(); }
    // The window as a plain widget, for what every window can do (visible, hide, raise), also where its
    // class is only declared; null when absent or not a widget.
    QWidget *widget() const { return qobject_cast<QWidget *>(m_object.data()); }

    // Deletes the object when it exists and forgets it.
    void destroy()
    {
        QObject *object = m_object.data();
        m_object.clear();
        delete object;
    }

private:
    QPointer<QObject> m_object;
};
