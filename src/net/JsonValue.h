#pragma once

// A small JSON value tree for the HTTPS carrier and the update check.
//
// String contents stay in their escaped form throughout: parsing keeps the characters between the
// quotes exactly as written and serialising writes them back unchanged, so escaping and unescaping
// is the caller's business. Serialised text uses two-blank indentation, CR LF after every line and
// one blank after each member's colon, which is the layout the server expects in request bodies.

#include <QString>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

class TJSONValue;
class TJSONArray;

// The numbers are part of the contract: callers compare and store them.
enum class TJSONKind : int {
    String = 0,
    Number = 1,
    Object = 2,
    Array = 3,
    Boolean = 4,
    Null = 5,
};

// Every parse and accessor failure. Parse errors read "<text> (<line>)"; accessor errors are the
// plain text, e.g. "Not an array". The text reaches the user through the HTTPS client.
class TJSONError : public std::runtime_error {
public:
    explicit TJSONError(const QString &message);
    static TJSONError atLine(const QString &text, int line);

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

class TJSONMember {
public:
    TJSONMember(QString name, std::unique_ptr<TJSONValue> value); // nullptr stands for a JSON null
    TJSONMember(QString name, TJSONKind kind);
    static TJSONMember withString(QString name, const QString &escapedText);
    static TJSONMember withNumber(QString name, long double number);
    static TJSONMember withBoolean(QString name, bool value);
    static TJSONMember withArray(QString name, TJSONArray array);

    TJSONMember(TJSONMember &&) noexcept;
    TJSONMember &operator=(TJSONMember &&) noexcept;
    ~TJSONMember();

    const QString &name() const noexcept { return m_name; }
    TJSONValue &value() noexcept { return *m_value; }
    const TJSONValue &value() const noexcept { return *m_value; }

private:
    QString m_name;
    std::unique_ptr<TJSONValue> m_value;
};

// Members in insertion order; names need not be unique.
class TJSONObject {
public:
    TJSONObject() = default;
    TJSONObject(TJSONObject &&) noexcept = default;
    TJSONObject &operator=(TJSONObject &&) noexcept = default;
    ~TJSONObject() = default;

    // References to members stay valid only until the next add.
    TJSONMember &add(TJSONMember member);
    TJSONValue &add(QString name, std::unique_ptr<TJSONValue> value);
    int count() const noexcept { return static_cast<int>(m_members.size()); }
    // Throws std::out_of_range for an index outside 0 .. count() - 1.
    TJSONMember &member(int index);
    const TJSONMember &member(int index) const;
    // The first member whose name equals name exactly, or nullptr.
    TJSONMember *member(const QString &name) noexcept;
    const TJSONMember *member(const QString &name) const noexcept;
    void clear() noexcept { m_members.clear(); }

private:
    std::vector<TJSONMember> m_members;
};

class TJSONArray {
public:
    TJSONArray();
    TJSONArray(TJSONArray &&) noexcept;
    TJSONArray &operator=(TJSONArray &&) noexcept;
    ~TJSONArray();

    TJSONValue &add(std::unique_ptr<TJSONValue> element); // nullptr stands for a JSON null
    int count() const noexcept { return static_cast<int>(m_elements.size()); }
    // Throws std::out_of_range for an index outside 0 .. count() - 1.
    TJSONValue &element(int index);
    const TJSONValue &element(int index) const;
    // Takes the element out of the array and hands it to the caller instead of freeing it.
    std::unique_ptr<TJSONValue> remove(int index);
    void clear() noexcept;

private:
    std::vector<std::unique_ptr<TJSONValue>> m_elements;
};

class TJSONValue {
public:
    // An empty value of the kind: empty text, 0, empty object or array, false, null.
    explicit TJSONValue(TJSONKind kind = TJSONKind::Null);
    TJSONValue(TJSONValue &&) noexcept = default;
    TJSONValue &operator=(TJSONValue &&) noexcept = default;
    ~TJSONValue();

    static std::unique_ptr<TJSONValue> create(TJSONKind kind);
    static std::unique_ptr<TJSONValue> createString(const QString &escapedText);
    static std::unique_ptr<TJSONValue> createNumber(long double number);
    static std::unique_ptr<TJSONValue> createBoolean(bool value);
    static std::unique_ptr<TJSONValue> createObject(TJSONObject object);
    static std::unique_ptr<TJSONValue> createArray(TJSONArray array);
    // Parses text whose top-level kind is not known in advance. Throws TJSONError, also for an
    // empty text ("Value not found (1)").
    static std::unique_ptr<TJSONValue> fromText(const QString &text);

    TJSONKind kind() const noexcept { return static_cast<TJSONKind>(m_payload.index()); }

    // Each throws TJSONError ("Not an array", "Not an object", "Not a number", "Not a bool",
    // "Not a string") when the value holds another kind.
    TJSONArray &asArray();
    const TJSONArray &asArray() const;
    TJSONObject &asObject();
    const TJSONObject &asObject() const;
    long double asNumber() const;
    bool asBoolean() const;
    const QString &asString() const; // escaped form

    void setString(const QString &escapedText);
    void setNumber(long double number);
    void setBoolean(bool value);

    // Replaces this value's payload with the one the text describes; the text's top-level kind
    // must be this value's kind ("Type mismatch" otherwise). An empty text changes nothing.
    // On error the value is left as it was.
    void parse(const QString &text);
    // Numbers are written with the fewest digits that read back to the same value, in fixed
    // notation for magnitudes from 1e-6 up to below 1e21 and in scientific notation ("1e+21")
    // beyond. Infinities and NaN, which JSON cannot spell, are written as null.
    QString toText() const;

private:
    // The alternatives are in TJSONKind order so that the index is the kind.
    using Payload = std::variant<QString, long double, TJSONObject, TJSONArray, bool, std::monostate>;
    static_assert(std::variant_size_v<Payload> == static_cast<std::size_t>(TJSONKind::Null) + 1);
    Payload m_payload;
};
