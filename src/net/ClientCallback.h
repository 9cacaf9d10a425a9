#pragma once

#include <QString>

#include <functional>
#include <type_traits>

// A callback as callers hand it to the server-access object: a function bound to the object it is
// called for. Empty callbacks are allowed and do nothing.
class TextCallback
{
public:
    TextCallback() = default;
    template<typename Function>
        requires std::is_invocable_v<Function, const QString &>
    TextCallback(Function function) : m_function(std::move(function))
    {
    }

    // The usual form: a member function of the object that handles the text.
    template<typename Object>
    static TextCallback of(Object *object, void (Object::*method)(const QString &))
    {
        return TextCallback([object, method](const QString &text) { (object->*method)(text); });
    }

    explicit operator bool() const { return static_cast<bool>(m_function); }
    void operator()(const QString &text) const
    {
        if (m_function)
            m_function(text);
    }

private:
    std::function<void(const QString &)> m_function;
};

// The three callbacks of a server-access object.
struct ClientCallbacks {
    TextCallback progress; // progress texts the server sends while it works
    TextCallback error;    // failed requests; may reconnect before it returns
    TextCallback message;  // texts from the server for the user
};
