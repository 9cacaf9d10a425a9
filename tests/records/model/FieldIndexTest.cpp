// The record finds variables through an index; these tests hold it to what a walk over the list in
// order would answer, through long runs of additions, changes and deletions of repeated names.
#include "records/model/my_record.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The plain list the index must agree with.
struct Reference {
    struct Variable {
        QString name;
        QString value;
        bool readOnly = false;
    };
    std::vector<Variable> variables;

    Variable *first(const QString &name)
    {
        for (Variable &v : variables)
            if (v.name == name)
                return &v;
        return nullptr;
    }
};

} // namespace

TEST(FieldIndex, AgreesWithAWalkInListOrder)
{
    std::mt19937 random(20240611);
    const auto name = [&random] { return QStringLiteral("v%1").arg(random() % 40); };
    my_record record;
    Reference reference;
    for (int step = 0; step < 20000; ++step) {
        const QString n = name();
        const QString value = random() % 4 == 0 ? QString() : QString::number(random() % 100);
        switch (random() % 5) {
        case 0:
            record.add_field(n, value, random() % 2);
            reference.variables.push_back({n, value, record.fields().back()->read_only()});
            break;
        case 1:
            record.set_value(n, value);
            if (auto *v = reference.first(n))
                v->value = value;
            else if (!value.isEmpty())
                reference.variables.push_back({n, value, false});
            break;
        case 2: {
            const bool flag = random() % 2;
            record.set_read_only(n, flag);
            if (auto *v = reference.first(n))
                v->readOnly = flag;
            else if (flag)
                reference.variables.push_back({n, QString(), true});
            break;
        }
        default:
            record.delete_field(n);
            if (auto *v = reference.first(n))
                reference.variables.erase(reference.variables.begin() + (v - reference.variables.data()));
            break;
        }
        const QString probe = name();
        const auto *expected = reference.first(probe);
        ASSERT_EQ(record.get_value(probe), expected ? expected->value : QString()) << "step " << step;
        ASSERT_EQ(record.is_read_only(probe), expected && expected->readOnly) << "step " << step;
    }
    ASSERT_EQ(record.fields().size(), reference.variables.size());
    for (std::size_t i = 0; i < reference.variables.size(); ++i) {
        EXPECT_EQ(record.fields()[i]->name(), reference.variables[i].name);
        EXPECT_EQ(record.fields()[i]->value(), reference.variables[i].value);
    }
}

TEST(FieldIndex, ThousandsOfVariables)
{
    QString text;
    for (int n = 1; n <= 5000; ++n)
        text += QStringLiteral("949Z.1.1.%1.1=^aWypożyczalnia ^p%2\r").arg(n).arg(20000000 + n);
    my_record record = my_record::parse_transfer_text(text);
    EXPECT_EQ(record.fields().size(), 5000u);
    EXPECT_EQ(record.get_value(u"949Z.1.1.4321.1"_qs), u"^aWypożyczalnia ^p20004321");
    EXPECT_EQ(record.last_occurrence(u"949Z.1.1.?.1"_qs), 5000);
    record.delete_field(u"949Z.1.1.1.1"_qs);
    EXPECT_EQ(record.first_occurrence(u"949Z.1.1.?.1"_qs), 2);
}
