#pragma once
// The one way core reports an outcome: a value, or the error text a user is shown. Callers must
// look at it ([[nodiscard]]); the text is never empty for an error.

#include <QString>

#include <optional>
#include <utility>

struct ResultError
{
    QString text;
};

// The error half of a Result, so `return errorResult(text);` works for any T.
inline ResultError errorResult(QString text)
{
    if (text.isEmpty())
        text = QStringLiteral("Unbekannter Fehler");
    return ResultError{std::move(text)};
}

template<typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(ResultError error) : m_error(std::move(error.text)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    T &operator*() & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    // Empty for a success.
    const QString &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template<>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(ResultError error) : m_ok(false), m_error(std::move(error.text)) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &error() const { return m_error; }

private:
    bool m_ok = true;
    QString m_error;
};

using Status = Result<void>;
