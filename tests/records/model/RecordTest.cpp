#include "records/model/my_record.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

my_record fromText(const char *text)
{
    return my_record::parse_transfer_text(q(text));
}

// The variables as "*name=value" lines, for comparing whole records at once.
QStringList listing(const my_record &record)
{
    QStringList lines;
    for (const auto &field : record.fields())
        lines << (field->read_only() ? QStringLiteral("*") : QString()) + field->name() + u'=' + field->value();
    return lines;
}

QStringList list(std::initializer_list<const char *> lines)
{
    QStringList result;
    for (const char *line : lines)
        result << q(line);
    return result;
}

} // namespace

TEST(Record, ParsedVariables)
{
    const my_record record = fromText("L.1=00000nam a2200000 i 4500\r*001Z.1.1.1.1=U8\r"
                                      "*245Z.1.1.1.1=^aTitle=x\r\rbez znaku\r245A.1.1.1.1=1");
    EXPECT_EQ(listing(record), list({"L.1=00000nam a2200000 i 4500", "*001Z.1.1.1.1=U8", "*245Z.1.1.1.1=^aTitle=x",
                                     "245A.1.1.1.1=1"}));
    EXPECT_EQ(record.get_value(u"245Z.1.1.1.1"_qs), u"^aTitle=x");
    EXPECT_EQ(record.get_initial(u"245Z.1.1.1.1"_qs), u"^aTitle=x");
    EXPECT_TRUE(record.is_read_only(u"245Z.1.1.1.1"_qs));
    EXPECT_FALSE(record.is_read_only(u"245A.1.1.1.1"_qs));
    EXPECT_FALSE(record.is_modified());
    EXPECT_TRUE(record.changes_text().isEmpty());
}

TEST(Record, MissingNamesReadAsEmptyAndEditable)
{
    const my_record record = fromText("a=1");
    EXPECT_EQ(record.get_value(u"b"_qs), QString());
    EXPECT_EQ(record.get_initial(u"b"_qs), QString());
    EXPECT_FALSE(record.is_read_only(u"b"_qs));
    EXPECT_EQ(record.find_field(u"b"_qs), nullptr);
    // Names are compared exactly.
    EXPECT_EQ(record.get_value(u"A"_qs), QString());
}

TEST(Record, RepeatedNamesAnswerWithTheFirst)
{
    my_record record = fromText("a=1\r*a=2\ra=3");
    ASSERT_EQ(record.fields().size(), 3u);
    EXPECT_EQ(record.get_value(u"a"_qs), u"1");
    EXPECT_FALSE(record.is_read_only(u"a"_qs));

    record.set_value(u"a"_qs, u"x"_qs);
    EXPECT_EQ(listing(record), list({"a=x", "*a=2", "a=3"}));

    // Deleting the first uncovers the next one of the name.
    record.delete_field(u"a"_qs);
    EXPECT_EQ(record.get_value(u"a"_qs), u"2");
    EXPECT_TRUE(record.is_read_only(u"a"_qs));
    record.delete_field(u"a"_qs);
    EXPECT_EQ(record.get_value(u"a"_qs), u"3");
    record.delete_field(u"a"_qs);
    EXPECT_TRUE(record.fields().empty());
    record.delete_field(u"a"_qs); // nothing left: nothing happens
    EXPECT_TRUE(record.fields().empty());
}

TEST(Record, SetValue)
{
    struct Case {
        const char *name;
        const char *value;
        bool created;
        std::initializer_list<const char *> after;
        const char *changes;
    };
    const Case cases[] = {
        // An existing variable takes any value, the empty one too; it stays.
        {"a", "", false, {"a=", "b=2"}, "a=\r"},
        {"a", "9", false, {"a=9", "b=2"}, "a=9\r"},
        {"a", "1", false, {"a=1", "b=2"}, ""},
        // A missing one is made only for a value.
        {"c", "", false, {"a=1", "b=2"}, ""},
        {"c", "3", true, {"a=1", "b=2", "c=3"}, "c=3\r"},
        // A read-only variable is the editors' business, not the record's.
        {"b", "5", false, {"a=1", "b=5"}, "b=5\r"},
    };
    for (const Case &c : cases) {
        my_record record = fromText("a=1\r*b=2");
        record.set_read_only(u"b"_qs, false);
        my_field *made = record.set_value(q(c.name), q(c.value));
        EXPECT_EQ(made != nullptr, c.created) << c.name << "=" << c.value;
        if (made) {
            EXPECT_EQ(made->name(), q(c.name));
            EXPECT_EQ(made->initial(), QString());
            EXPECT_FALSE(made->read_only());
        }
        EXPECT_EQ(listing(record), list(c.after)) << c.name << "=" << c.value;
        EXPECT_EQ(record.changes_text(), q(c.changes)) << c.name << "=" << c.value;
        EXPECT_EQ(record.is_modified(), *c.changes != 0) << c.name << "=" << c.value;
    }
}

TEST(Record, SetReadOnly)
{
    my_record record = fromText("a=1");
    record.set_read_only(u"a"_qs, true);
    EXPECT_TRUE(record.is_read_only(u"a"_qs));
    record.set_read_only(u"a"_qs, false);
    EXPECT_FALSE(record.is_read_only(u"a"_qs));
    // A missing name: false does nothing, true makes an empty read-only variable.
    record.set_read_only(u"b"_qs, false);
    EXPECT_EQ(record.fields().size(), 1u);
    record.set_read_only(u"b"_qs, true);
    EXPECT_EQ(listing(record), list({"a=1", "*b="}));
    EXPECT_FALSE(record.is_modified());
}

TEST(Record, TechnicalVariables)
{
    my_record record = fromText("245Z.1.1.1.1=^aTytuł\r#stan=0");
    record.set_value(u"#stan"_qs, u"1"_qs);
    // Changed, yet not a modification; and still sent.
    EXPECT_FALSE(record.is_modified());
    EXPECT_EQ(record.changes_text(), u"#stan=1\r");
    record.set_value(u"245Z.1.1.1.1"_qs, u"^aInny"_qs);
    EXPECT_TRUE(record.is_modified());

    my_record technicalOnly = fromText("#a=x\rb=\rpole#2=y");
    EXPECT_TRUE(technicalOnly.is_empty());
    technicalOnly.set_value(u"b"_qs, u"z"_qs);
    EXPECT_FALSE(technicalOnly.is_empty());
    EXPECT_TRUE(my_record().is_empty());
    EXPECT_FALSE(my_record().is_modified());
}

TEST(Record, ModifiedComparesExactly)
{
    my_record record = fromText("a=x");
    record.set_value(u"a"_qs, u"x "_qs);
    EXPECT_TRUE(record.is_modified());
    record.set_value(u"a"_qs, u"x"_qs);
    EXPECT_FALSE(record.is_modified());
    record.set_value(u"a"_qs, u"X"_qs);
    EXPECT_TRUE(record.is_modified());
}

TEST(Record, Occurrences)
{
    struct Case {
        const char *pattern;
        int first;
        int last;
        std::vector<std::pair<int, int>> next; // after → result
    };
    const my_record record = fromText("245Z.1.1.2.1=^aA\r245Z.1.1.5.1=^aB\r245A.1.1.5.1=1\r949Z.1.1.3.1=^ax\r"
                                      "949Z.1.1.1.1=^ay\r949Z.1.1.0.1=^az\r949Z.1.1.x.1=^aw");
    const Case cases[] = {
        {"245*.*.*.?.*", 2, 5, {{2, 5}, {5, 0}, {0, 2}, {-3, 2}, {1, 2}, {4, 5}}},
        // Each variable's number counts, whatever the order of the list; 0 and no number do not.
        {"949Z.1.1.?.1", 1, 3, {{0, 1}, {1, 3}, {3, 0}}},
        {"245Z.1.1.?.1", 2, 5, {{2, 5}}},
        {"100Z.1.1.?.1", 0, 0, {{0, 0}}},
        // No "?": nothing is captured.
        {"245*", 0, 0, {{0, 0}}},
    };
    for (const Case &c : cases) {
        const QString pattern = q(c.pattern);
        EXPECT_EQ(record.first_occurrence(pattern), c.first) << c.pattern;
        EXPECT_EQ(record.last_occurrence(pattern), c.last) << c.pattern;
        for (const auto &[after, next] : c.next)
            EXPECT_EQ(record.next_occurrence(pattern, after), next) << c.pattern << " after " << after;
    }
}

TEST(Record, CopyValues)
{
    my_record target = fromText("a=1\rb=2");
    const my_record source = fromText("b=20\rc=30\rd=\ra=10");
    target.copy_values(source);
    EXPECT_EQ(listing(target), list({"a=10", "b=20", "c=30"}));
    EXPECT_EQ(target.changes_text(), u"a=10\rb=20\rc=30\r");

    // Onto itself: repeated names all land on the first.
    my_record self = fromText("a=1\ra=2");
    self.copy_values(self);
    EXPECT_EQ(listing(self), list({"a=2", "a=2"}));
}

TEST(Record, AssignValues)
{
    struct Case {
        const char *filter;
        std::initializer_list<const char *> after;
    };
    const Case cases[] = {
        {"949Z*", {"245Z.1.1.1.1=stary", "949Z.1.1.1.1=własny", "245Z.1.1.1.1=nowy"}},
        {"", {"245Z.1.1.1.1=stary", "949Z.1.1.1.1=własny", "245Z.1.1.1.1=nowy", "949Z.1.1.1.1=obcy"}},
        {"245Z*|949Z*", {"245Z.1.1.1.1=stary", "949Z.1.1.1.1=własny"}},
        {"???Z.1.1.?.1", {"245Z.1.1.1.1=stary", "949Z.1.1.1.1=własny"}},
        // An escaped "?" is a question mark: nothing here has one.
        {"245Z.1.1.\\?.1", {"245Z.1.1.1.1=stary", "949Z.1.1.1.1=własny", "245Z.1.1.1.1=nowy", "949Z.1.1.1.1=obcy"}},
        {"245Z.1.1.1.1", {"245Z.1.1.1.1=stary", "949Z.1.1.1.1=własny", "949Z.1.1.1.1=obcy"}},
    };
    for (const Case &c : cases) {
        // Listed: every variable with its initial value, then the changed ones with their value.
        my_record target(QStringLiteral("U8"));
        target.add_field(u"245Z.1.1.1.1"_qs, u"stary"_qs);
        target.add_field(u"949Z.1.1.1.1"_qs, u"własny"_qs);
        target.add_error(u"Brak tytułu"_qs, u"245Z*"_qs);
        const my_record source = fromText("245Z.1.1.1.1=nowy\r949Z.1.1.1.1=obcy");
        target.assign_values(source, q(c.filter));
        QStringList got;
        for (const auto &field : target.fields())
            got << field->name() + u'=' + field->initial();
        for (const auto &field : target.fields())
            if (field->is_changed())
                got << field->name() + u'=' + field->value();
        EXPECT_EQ(got, list(c.after)) << c.filter;
        EXPECT_TRUE(target.errors().empty()) << c.filter;
    }
}

TEST(Record, ApplyText)
{
    my_record record = fromText("a=1\r*b=2\rc=3");
    record.apply_text(u"*a=10\rb=20\rd=\r*e=\rf=6\r=bez nazwy\rbez znaku"_qs);
    // Values go to the first variable of the name; the line's mark replaces the variable's;
    // an empty value of a missing name makes nothing unless the line marks it read-only.
    EXPECT_EQ(listing(record), list({"*a=10", "b=20", "c=3", "*e=", "f=6", "=bez nazwy"}));
    EXPECT_EQ(record.get_initial(u"a"_qs), u"1");
    EXPECT_EQ(record.get_initial(u"f"_qs), QString());
}

TEST(Record, Errors)
{
    my_record record = fromText("100Z.1.1.1.1=^aPrus");
    record.add_error(u"Stary"_qs, u"*"_qs);
    record.take_errors(q("Brak tytułu\r245Z*\rZły rok\x1b" "008/07-10\r008Z*\rRekord niepełny"));
    ASSERT_EQ(record.errors().size(), 3u);
    EXPECT_EQ(record.errors()[1].message, q("Zły rok\x1b" "008/07-10"));
    EXPECT_EQ(record.errors()[1].shown_message(), q("Zły rok"));
    EXPECT_EQ(record.errors()[2].field_spec, QString());
    // Shown to the user: each message up to its ESC, joined with CR LF.
    EXPECT_EQ(record.error_text(), q("Brak tytułu\r\nZły rok\r\nRekord niepełny"));
    record.clear_errors();
    EXPECT_TRUE(record.errors().empty());
    EXPECT_EQ(record.error_text(), QString());
    record.add_error(q("\x1b" "tylko dla programu"), u"*"_qs);
    record.add_error(QString(), u"*"_qs);
    EXPECT_EQ(record.error_text(), u"\r\n"_qs);
}

TEST(Record, RemoveFieldErrors)
{
    my_record record;
    for (const char *spec : {"100*", "*", "200Z*|100Z*", "200Z*", "100Z.1.1.2.1", ""})
        record.add_error(q("błąd ") + q(spec), q(spec));
    record.remove_field_errors(u"100Z.1.1.1.1"_qs);
    QStringList left;
    for (const my_error &error : record.errors())
        left << error.field_spec;
    EXPECT_EQ(left, list({"200Z*", "100Z.1.1.2.1", ""}));
    // The empty spec names only the empty name.
    record.remove_field_errors(QString());
    EXPECT_EQ(record.errors().size(), 2u);
}

// A value holding a line break must stay one line of the texts sent to the server: a CR inside
// it would end the line there and the server would read the rest as a variable of its own.
TEST(Record, LineBreaksInValuesNeverSplitALine)
{
    struct Case {
        const char *value;
        const char *sent;
    };
    const Case cases[] = {
        {"pierwsza\rdruga", "pierwsza\x1b/druga"},
        {"pierwsza\r\ndruga", "pierwsza\x1b/druga"},
        {"pierwsza\ndruga", "pierwsza\x1b/druga"},
        {"x\r245Z.1.1.1.1=^aPodrzucony", "x\x1b/245Z.1.1.1.1=^aPodrzucony"},
        {"pierwsza\x1b/druga", "pierwsza\x1b/druga"},
    };
    for (const Case &c : cases) {
        my_record record = fromText("245Z.1.1.1.1=^aTytuł\r500Z.1.1.1.1=");
        record.set_value(u"500Z.1.1.1.1"_qs, q(c.value));
        const QString changes = record.changes_text();
        EXPECT_EQ(changes, u"500Z.1.1.1.1="_qs + q(c.sent) + u'\r') << c.value;
        EXPECT_EQ(record.full_text(), u"245Z.1.1.1.1=^aTytuł\r500Z.1.1.1.1="_qs + q(c.sent) + u'\r') << c.value;

        // What the server reads back from it: the same single variable.
        const my_record server = my_record::parse_transfer_text(changes);
        EXPECT_EQ(listing(server), QStringList{u"500Z.1.1.1.1="_qs + q(c.sent)}) << c.value;
        // The record itself keeps the value as it was given.
        EXPECT_EQ(record.get_value(u"500Z.1.1.1.1"_qs), q(c.value));
    }
}

TEST(Record, FullText)
{
    my_record record = fromText("*a=1\rb=\ra=2");
    record.set_value(u"b"_qs, u"x=y"_qs);
    EXPECT_EQ(record.full_text(), u"a=1\rb=x=y\ra=2\r");
    EXPECT_EQ(my_record().full_text(), QString());
}

TEST(Record, MovedRecordKeepsItsLookups)
{
    my_record parsed = fromText("a=1\rb=2");
    parsed.set_identifier(u"U8"_qs);
    my_record moved = std::move(parsed);
    EXPECT_EQ(moved.identifier(), u"U8");
    EXPECT_EQ(moved.get_value(u"b"_qs), u"2");
    moved.set_value(u"c"_qs, u"3"_qs);
    EXPECT_EQ(moved.get_value(u"c"_qs), u"3");
}
