#include "net/JsonValue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <set>

// Readable failure output: control characters shown as escapes so CR LF layouts can be compared.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"';
    for (const QChar c : text) {
        if (c == u'\r')
            *out << "\\r";
        else if (c == u'\n')
            *out << "\\n";
        else
            *out << QString(c).toStdString();
    }
    *out << '"';
}

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The message of the TJSONError the call raises, or "no error".
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const TJSONError &error) {
        EXPECT_EQ(error.message().toStdString(), error.what());
        return error.message();
    }
    return QStringLiteral("no error");
}

QString nested(int depth)
{
    return QString(depth, u'[') + QString(depth, u']');
}

// ---------------------------------------------------------------------------------------------
// Parsing

TEST(JsonValueParse, ReadsEveryKindWithItsPayload)
{
    const auto document = TJSONValue::fromText(
        text(" {\"s\": \"a\\\"b\", \"n\": -12.5e1, \"o\": {\"x\": null}, \"a\": [true, false],\n"
             "  \"t\": true, \"f\": false, \"z\": null} "));
    const TJSONObject &object = document->asObject();
    ASSERT_EQ(object.count(), 7);

    // The string keeps its backslash: payloads stay in escaped form.
    EXPECT_EQ(object.member(0).value().asString(), text("a\\\"b"));
    EXPECT_EQ(object.member(0).value().asString().size(), 4);
    EXPECT_EQ(object.member(1).value().asNumber(), -125.0L);
    EXPECT_EQ(object.member(2).value().asObject().member(0).value().kind(), TJSONKind::Null);
    const TJSONArray &array = object.member(3).value().asArray();
    ASSERT_EQ(array.count(), 2);
    EXPECT_TRUE(array.element(0).asBoolean());
    EXPECT_FALSE(array.element(1).asBoolean());
    EXPECT_TRUE(object.member(4).value().asBoolean());
    EXPECT_FALSE(object.member(5).value().asBoolean());
    EXPECT_EQ(object.member(6).value().kind(), TJSONKind::Null);
}

TEST(JsonValueParse, FillsAValueOfTheSameKindOnly)
{
    TJSONValue array(TJSONKind::Array);
    array.parse(text("[1, 2]"));
    ASSERT_EQ(array.asArray().count(), 2);
    EXPECT_EQ(array.asArray().element(0).asNumber(), 1.0L);
    EXPECT_EQ(array.asArray().element(1).asNumber(), 2.0L);

    // A failed parse leaves the value as it was.
    TJSONValue object(TJSONKind::Object);
    object.asObject().add(TJSONMember::withBoolean(text("kept"), true));
    EXPECT_EQ(errorOf([&] { object.parse(text("[1, 2]")); }), text("Type mismatch (1)"));
    EXPECT_EQ(errorOf([&] { object.parse(text("\n\n  \"text\"")); }), text("Type mismatch (3)"));
    EXPECT_EQ(errorOf([&] { object.parse(text("{\"a\": 1,\n\"b\" 2}")); }), text("Colon error (2)"));
    ASSERT_EQ(object.asObject().count(), 1);
    EXPECT_EQ(object.asObject().member(0).name(), text("kept"));

    // Parsing replaces the payload rather than adding to it; an empty text changes nothing.
    object.parse(text("{\"new\": 1}"));
    ASSERT_EQ(object.asObject().count(), 1);
    EXPECT_EQ(object.asObject().member(0).name(), text("new"));
    object.parse(QString());
    EXPECT_EQ(object.asObject().count(), 1);

    TJSONValue number(TJSONKind::Number);
    number.parse(text(" 7 "));
    EXPECT_EQ(number.asNumber(), 7.0L);
}

TEST(JsonValueParse, AcceptsWhatTheLenientRulesAllow)
{
    struct Case {
        QString input;
        QString reserialised;
    };
    const Case cases[] = {
        {text("{\"a\": 1,}"), text("{\r\n  \"a\": 1\r\n}\r\n")},            // comma before "}"
        {text("[1, 2, ]"), text("[\r\n  1,\r\n  2\r\n]\r\n")},              // comma before "]"
        {text("{ }"), text("{\r\n}\r\n")},
        {text("[ ]"), text("[\r\n]\r\n")},
        {text("\"\\x\\u12\t\""), text("\"\\x\\u12\t\"\r\n")},              // contents are not checked
        {text("[") + QChar(1) + QChar(0) + QChar(11) + text(" 1]"), text("[\r\n  1\r\n]\r\n")}, // codes up to 32 are blanks
        {text("[\"a\\\\\"]"), text("[\r\n  \"a\\\\\"\r\n]\r\n")},          // an even run of backslashes ends a string
        {text("-01"), text("-1\r\n")},
        {text("[2., -.5, 2.e3, 1E2]"), text("[\r\n  2,\r\n  -0.5,\r\n  2000,\r\n  100\r\n]\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(TJSONValue::fromText(c.input)->toText(), c.reserialised);
    }
}

TEST(JsonValueParse, ReportsEachErrorWithItsLine)
{
    struct Case {
        QString input;
        QString error;
    };
    const Case cases[] = {
        {text(""), text("Value not found (1)")},
        {text(" \n "), text("Value not found (2)")},
        {text("x"), text("Value not found (1)")},
        {text("\""), text("Value not found (1)")}, // a quote, "{" or "[" as last character starts nothing
        {text("{"), text("Value not found (1)")},
        {text("["), text("Value not found (1)")},
        {text("True"), text("Value not found (1)")},
        {text("nul"), text("Value not found (1)")},
        {text("[1] x"), text("Ending error (1)")},
        {text("1 2"), text("Ending error (1)")},
        {text("{}\n}"), text("Ending error (2)")},
        {text("truex"), text("Ending error (1)")},
        {text("\"abc"), text("String ending error (1)")},
        {text("[\"a\\\"]"), text("String ending error (1)")},
        {text("[\n\"a\\\\\\\"]"), text("String ending error (2)")},
        {text("[-]"), text("Number format error (1)")},
        {text("[1.2.3]"), text("Number format error (1)")},
        {text("[1e]"), text("Number format error (1)")},
        {text("[1e+]"), text("Number format error (1)")},
        {text("[--1]"), text("Number format error (1)")},
        {text("[1+2]"), text("Number format error (1)")},
        {text("[1eE2]"), text("Number format error (1)")},
        {text("[-Infinity]"), text("Number format error (1)")},
        {text("[1e99999]"), text("Number format error (1)")},  // too large even for long double
        {text("[-1e4933]"), text("Number format error (1)")},
        {text("{1: 2}"), text("Object member name error (1)")},
        {text("{'a': 2}"), text("Object member name error (1)")},
        {text("{\"a\": 1,,}"), text("Object member name error (1)")},
        {text("{\n  "), text("Object member name error (2)")},
        {text("{\""), text("Object member name error (1)")}, // a last quote starts no name
        {text("{\"abc"), text("Object member name ending error (1)")},
        {text("{\"a\\\": 1}"), text("Object member name ending error (1)")},
        // A name ends only at a quote not preceded by a backslash, so it cannot end in "\\".
        {text("{\"a\\\\\": 1}"), text("Object member name ending error (1)")},
        {text("{\"a\" 1}"), text("Colon error (1)")},
        {text("{\"a\"\n"), text("Colon error (2)")},
        {text("{\"a\"::1}"), text("Object member value error (1)")},
        {text("{\"a\": }"), text("Object member value error (1)")},
        {text("{\"a\":"), text("Object member value error (1)")},
        {text("{\"a\": 1 \"b\": 2}"), text("Object error (1)")},
        {text("{\"a\": 1]"), text("Object error (1)")},
        {text("{\"a\": 1"), text("Object error (1)")},
        {text("{\"a\": [1, 2}"), text("Array error (1)")},
        {text("[,1]"), text("Array value error (1)")},
        {text("[1,,2]"), text("Array value error (1)")},
        {text("[+1]"), text("Array value error (1)")},
        {text("[.5]"), text("Array value error (1)")},
        {text("[\""), text("Array value error (1)")},
        {text("[{"), text("Array value error (1)")},
        {text("[1,"), text("Array value error (1)")},
        {text("[1 2]"), text("Array error (1)")},
        {text("[truefalse]"), text("Array error (1)")},
        {text("[1}"), text("Array error (1)")},
        {text("[1"), text("Array error (1)")},
        {text("[0x1]"), text("Array error (1)")},
        {text("[\n1,\n2 x]"), text("Array error (3)")},
        {text("[\"a\nb\", x]"), text("Array value error (1)")}, // line feeds inside strings are not counted
        {text("[\r\r x]"), text("Array value error (1)")},      // only line feeds count
        {nested(513), text("Nesting depth error (1)")},
        {text("{\"a\":") + nested(512) + text("}"), text("Nesting depth error (1)")},
        {QString(100000, u'['), text("Nesting depth error (1)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.left(40).toStdString());
        EXPECT_EQ(errorOf([&] { TJSONValue::fromText(c.input); }), c.error);
    }
}

TEST(JsonValueParse, AcceptsNestingUpTo512Levels)
{
    const auto deepest = TJSONValue::fromText(nested(512));
    const TJSONValue *level = deepest.get();
    int depth = 1;
    while (level->asArray().count() == 1) {
        level = &level->asArray().element(0);
        ++depth;
    }
    EXPECT_EQ(depth, 512);
    EXPECT_EQ(TJSONValue::fromText(deepest->toText())->toText(), deepest->toText());
}

// ---------------------------------------------------------------------------------------------
// Numbers

TEST(JsonValueNumbers, ConvertTheWholeRunAsAFloatingPointNumber)
{
    struct Case {
        const char *input;
        long double value;
    };
    const Case cases[] = {
        {"0", 0.0L},
        {"-0", -0.0L},
        {"42", 42.0L},
        {"-01", -1.0L},
        {"2.", 2.0L},
        {"-.5", -0.5L},
        {"2.e3", 2000.0L},
        {"1E2", 100.0L},
        {"1e+2", 100.0L},
        {"25e-1", 2.5L},
        {"0.1", 0.1L},
        {"999999999999999999", 999999999999999999.0L},
        {"123456789012345678901234567890", 123456789012345678901234567890.0L},
        {"1e4000", 1e4000L},
        {"1e-5000", 0.0L}, // too small: zero, not an error
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const long double read = TJSONValue::fromText(text(c.input))->asNumber();
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(std::signbit(read), std::signbit(c.value));
    }
    const long double subnormal = TJSONValue::fromText(text("3.6e-4951"))->asNumber();
    EXPECT_GT(subnormal, 0.0L);
    EXPECT_LT(subnormal, std::numeric_limits<long double>::min());
}

TEST(JsonValueNumbers, WriteTheShortestGeneralForm)
{
    struct Case {
        long double value;
        const char *written;
    };
    const Case cases[] = {
        {0.0L, "0"},
        {-0.0L, "-0"},
        {42.0L, "42"},
        {-7.0L, "-7"},
        {1.5L, "1.5"},
        {0.1L, "0.1"},
        {-125.25L, "-125.25"},
        {1000000.0L, "1000000"},
        {2147483647.0L, "2147483647"},
        {1e20L, "100000000000000000000"},
        {1e21L, "1e+21"},
        {1.25e22L, "1.25e+22"},
        {0.000001L, "0.000001"},
        {0.0000015L, "0.0000015"},
        {1e-7L, "1e-7"},
        {-2.5e-300L, "-2.5e-300"},
        {1e4000L, "1e+4000"},
        {std::numeric_limits<long double>::infinity(), "null"}, // JSON cannot spell it
        {std::numeric_limits<long double>::quiet_NaN(), "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(TJSONValue::createNumber(c.value)->toText(), text(c.written) + text("\r\n"));
    }

    // Digits beyond double precision survive a write and a read.
    for (const long double value : {1.0L / 3.0L, 3.14159265358979323846L, std::numeric_limits<long double>::max(),
                                    std::numeric_limits<long double>::denorm_min()}) {
        const QString written = TJSONValue::createNumber(value)->toText();
        SCOPED_TRACE(written.toStdString());
        EXPECT_EQ(TJSONValue::fromText(written)->asNumber(), value);
    }
}

// ---------------------------------------------------------------------------------------------
// Serialising

TEST(JsonValueText, WritesOneItemPerLineWithCrLf)
{
    // "a" = 1 and "b" = [2, 3], built by hand.
    TJSONObject object;
    object.add(TJSONMember::withNumber(text("a"), 1));
    TJSONArray array;
    array.add(TJSONValue::createNumber(2));
    array.add(TJSONValue::createNumber(3));
    object.add(TJSONMember::withArray(text("b"), std::move(array)));
    EXPECT_EQ(TJSONValue::createObject(std::move(object))->toText(),
              text("{\r\n"
                   "  \"a\": 1,\r\n"
                   "  \"b\": [\r\n"
                   "    2,\r\n"
                   "    3\r\n"
                   "  ]\r\n"
                   "}\r\n"));

    struct Case {
        const char *input;
        const char *written;
    };
    const Case cases[] = {
        {"\"\"", "\"\"\r\n"},
        {"\"tab\\t \\u0041\\/\"", "\"tab\\t \\u0041\\/\"\r\n"},
        {"true", "true\r\n"},
        {"null", "null\r\n"},
        {"{}", "{\r\n}\r\n"},
        {"[]", "[\r\n]\r\n"},
        {"{\"o\":{},\"a\":[],\"n\":null}", "{\r\n  \"o\": {\r\n  },\r\n  \"a\": [\r\n  ],\r\n  \"n\": null\r\n}\r\n"},
        {"[{\"k\":false},[[\"x\"]]]",
         "[\r\n  {\r\n    \"k\": false\r\n  },\r\n  [\r\n    [\r\n      \"x\"\r\n    ]\r\n  ]\r\n]\r\n"},
        {"{\"ąę\":\"zażółć\"}", "{\r\n  \"ąę\": \"zażółć\"\r\n}\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TJSONValue::fromText(text(c.input))->toText(), text(c.written));
    }
}

// ---------------------------------------------------------------------------------------------
// Values, objects, arrays, members

TEST(JsonValueAccess, CreatesEmptyValuesOfEachKind)
{
    struct Case {
        TJSONKind kind;
        int number;
        const char *written;
    };
    const Case cases[] = {
        {TJSONKind::String, 0, "\"\"\r\n"},  {TJSONKind::Number, 1, "0\r\n"},
        {TJSONKind::Object, 2, "{\r\n}\r\n"}, {TJSONKind::Array, 3, "[\r\n]\r\n"},
        {TJSONKind::Boolean, 4, "false\r\n"}, {TJSONKind::Null, 5, "null\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        const auto value = TJSONValue::create(c.kind);
        EXPECT_EQ(static_cast<int>(value->kind()), c.number);
        EXPECT_EQ(value->toText(), text(c.written));
    }
}

TEST(JsonValueAccess, AccessorsOfAnotherKindRaiseTheirError)
{
    struct Accessor {
        TJSONKind kind;
        const char *error;
        std::function<void(TJSONValue &)> use;
    };
    const Accessor accessors[] = {
        {TJSONKind::Array, "Not an array", [](TJSONValue &v) { v.asArray(); }},
        {TJSONKind::Object, "Not an object", [](TJSONValue &v) { v.asObject(); }},
        {TJSONKind::Number, "Not a number", [](TJSONValue &v) { v.asNumber(); }},
        {TJSONKind::Boolean, "Not a bool", [](TJSONValue &v) { v.asBoolean(); }},
        {TJSONKind::String, "Not a string", [](TJSONValue &v) { v.asString(); }},
        {TJSONKind::Number, "Not a number", [](TJSONValue &v) { v.setNumber(1); }},
        {TJSONKind::Boolean, "Not a bool", [](TJSONValue &v) { v.setBoolean(true); }},
        {TJSONKind::String, "Not a string", [](TJSONValue &v) { v.setString(text("x")); }},
        {TJSONKind::Array, "Not an array", [](TJSONValue &v) { std::as_const(v).asArray(); }},
        {TJSONKind::Object, "Not an object", [](TJSONValue &v) { std::as_const(v).asObject(); }},
    };
    const TJSONKind kinds[] = {TJSONKind::String, TJSONKind::Number, TJSONKind::Object,
                               TJSONKind::Array,  TJSONKind::Boolean, TJSONKind::Null};
    for (const Accessor &accessor : accessors) {
        for (const TJSONKind kind : kinds) {
            SCOPED_TRACE(std::string(accessor.error) + " on kind " + std::to_string(static_cast<int>(kind)));
            TJSONValue value(kind);
            const QString expected = kind == accessor.kind ? text("no error") : text(accessor.error);
            EXPECT_EQ(errorOf([&] { accessor.use(value); }), expected);
        }
    }
}

TEST(JsonValueAccess, SettersReplaceThePayload)
{
    auto value = TJSONValue::createString(text("a\\nb"));
    EXPECT_EQ(value->asString(), text("a\\nb"));
    value->setString(text("\\u0041"));
    EXPECT_EQ(value->toText(), text("\"\\u0041\"\r\n"));

    auto number = TJSONValue::createNumber(1);
    number->setNumber(-2.5L);
    EXPECT_EQ(number->asNumber(), -2.5L);

    auto flag = TJSONValue::createBoolean(false);
    flag->setBoolean(true);
    EXPECT_TRUE(flag->asBoolean());
}

TEST(JsonValueAccess, ObjectKeepsMemberOrderAndFindsTheFirstByName)
{
    auto value = TJSONValue::fromText(text("{\"b\": 1, \"a\": 2, \"b\": 3, \"B\": 4}"));
    TJSONObject &object = value->asObject();
    ASSERT_EQ(object.count(), 4);
    const char *names[] = {"b", "a", "b", "B"};
    for (int i = 0; i < object.count(); ++i) {
        EXPECT_EQ(object.member(i).name(), text(names[i]));
        EXPECT_EQ(object.member(i).value().asNumber(), i + 1);
    }
    ASSERT_NE(object.member(text("b")), nullptr);
    EXPECT_EQ(object.member(text("b"))->value().asNumber(), 1.0L);
    EXPECT_EQ(object.member(text("B"))->value().asNumber(), 4.0L);
    EXPECT_EQ(object.member(text("c")), nullptr);
    EXPECT_EQ(object.member(text("b ")), nullptr);
    EXPECT_EQ(std::as_const(object).member(text("a"))->value().asNumber(), 2.0L);
    EXPECT_THROW(object.member(4), std::out_of_range);
    EXPECT_THROW(object.member(-1), std::out_of_range);

    object.add(text("c"), TJSONValue::createString(text("x")));
    object.add(TJSONMember(text("d"), TJSONKind::Array)).value().asArray().add(TJSONValue::create(TJSONKind::Null));
    object.add(TJSONMember::withString(text("e"), text("y")));
    EXPECT_EQ(object.add(text("f"), nullptr).kind(), TJSONKind::Null);
    EXPECT_EQ(object.count(), 8);
    EXPECT_EQ(object.member(text("c"))->value().asString(), text("x"));
    EXPECT_EQ(object.member(5).value().asArray().count(), 1);
    EXPECT_EQ(object.member(6).value().asString(), text("y"));

    object.clear();
    EXPECT_EQ(object.count(), 0);
    EXPECT_EQ(value->toText(), text("{\r\n}\r\n"));
}

TEST(JsonValueAccess, ArrayRemoveHandsTheElementBack)
{
    auto value = TJSONValue::fromText(text("[\"first\", {\"k\": [1]}, \"last\"]"));
    TJSONArray &array = value->asArray();
    ASSERT_EQ(array.count(), 3);

    std::unique_ptr<TJSONValue> removed = array.remove(1);
    ASSERT_EQ(array.count(), 2);
    EXPECT_EQ(array.element(0).asString(), text("first"));
    EXPECT_EQ(array.element(1).asString(), text("last"));
    // Still whole and usable: removing does not free it.
    EXPECT_EQ(removed->asObject().member(text("k"))->value().asArray().element(0).asNumber(), 1.0L);

    array.add(std::move(removed));
    EXPECT_EQ(value->toText(),
              text("[\r\n  \"first\",\r\n  \"last\",\r\n  {\r\n    \"k\": [\r\n      1\r\n    ]\r\n  }\r\n]\r\n"));

    EXPECT_THROW(array.remove(3), std::out_of_range);
    EXPECT_THROW(array.element(-1), std::out_of_range);
    EXPECT_EQ(array.count(), 3);

    EXPECT_EQ(array.add(nullptr).kind(), TJSONKind::Null);
    EXPECT_EQ(array.count(), 4);
    array.clear();
    EXPECT_EQ(array.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Conformance corpus

// The n_ files our parser accepts, each with the rule that lets it through.
const std::map<QString, const char *> acceptedInvalidFiles = {
    {"n_array_extra_comma.json", "a comma directly before \"]\" is accepted"},
    {"n_array_number_and_comma.json", "a comma directly before \"]\" is accepted"},
    {"n_object_trailing_comma.json", "a comma directly before \"}\" is accepted"},
    {"n_object_lone_continuation_byte_in_key_and_trailing_comma.json",
     "names are not checked; a comma directly before \"}\" is accepted"},
    {"n_multidigit_number_then_00.json", "every code up to 32, NUL included, is whitespace"},
    {"n_structure_null-byte-outside-string.json", "every code up to 32, NUL included, is whitespace"},
    {"n_structure_whitespace_formfeed.json", "every code up to 32, form feed included, is whitespace"},
    {"n_number_-01.json", "a number is its run of +-.digits Ee read as a float: leading zeros allowed"},
    {"n_number_neg_int_starting_with_zero.json", "a number is read as a float: leading zeros allowed"},
    {"n_number_with_leading_zero.json", "a number is read as a float: leading zeros allowed"},
    {"n_number_-2..json", "a number is read as a float: \"2.\" has an empty fraction"},
    {"n_number_real_without_fractional_part.json", "a number is read as a float: \"1.\" has an empty fraction"},
    {"n_number_0.e1.json", "a number is read as a float: empty fraction before the exponent"},
    {"n_number_2.e+3.json", "a number is read as a float: empty fraction before the exponent"},
    {"n_number_2.e-3.json", "a number is read as a float: empty fraction before the exponent"},
    {"n_number_2.e3.json", "a number is read as a float: empty fraction before the exponent"},
    {"n_number_neg_real_without_int_part.json", "a number starts at \"-\" and is read as a float: \".123\""},
    {"n_string_1_surrogate_then_escape_u.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_1_surrogate_then_escape_u1.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_1_surrogate_then_escape_u1x.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_backslash_00.json", "string payloads are kept as written: escapes are not checked"},
    {"n_string_escape_x.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_escaped_ctrl_char_tab.json", "string payloads are kept as written: escapes are not checked"},
    {"n_string_escaped_emoji.json", "string payloads are kept as written: escapes are not checked"},
    {"n_string_incomplete_escaped_character.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_incomplete_surrogate.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_incomplete_surrogate_escape_invalid.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_invalid-utf-8-in-escape.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_invalid_backslash_esc.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_invalid_unicode_escape.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_invalid_utf8_after_escape.json", "string payloads are kept as written: escapes are not checked"},
    {"n_string_unicode_CapitalU.json", "string payloads are kept escaped: escapes are not checked"},
    {"n_string_unescaped_ctrl_char.json", "a string runs to its closing quote: control characters are kept"},
    {"n_string_unescaped_newline.json", "a string runs to its closing quote: line feeds are kept"},
    {"n_string_unescaped_tab.json", "a string runs to its closing quote: tabs are kept"},
};

TEST(JsonValueCorpus, ParsesTheConformanceFilesAsItsRulesSay)
{
    const QDir folder(QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/json/test_parsing"));
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 300);

    std::set<QString> acceptedInvalid;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString document = QString::fromUtf8(file.readAll());

        std::unique_ptr<TJSONValue> value;
        QString error;
        try {
            value = TJSONValue::fromText(document);
        } catch (const TJSONError &e) {
            error = e.message();
        }

        if (name.startsWith(u"y_")) {
            EXPECT_TRUE(value) << error.toStdString();
        }
        if (name.startsWith(u"n_") && value) {
            acceptedInvalid.insert(name);
            EXPECT_TRUE(acceptedInvalidFiles.count(name)) << "accepted by no listed rule";
        }
        if (value) {
            const QString written = value->toText();
            EXPECT_EQ(TJSONValue::fromText(written)->toText(), written);
        }
    }
    for (const auto &[name, reason] : acceptedInvalidFiles) {
        SCOPED_TRACE(reason);
        EXPECT_TRUE(acceptedInvalid.count(name)) << name.toStdString() << " is rejected or missing";
    }
}

} // namespace
