// Edit masks of masked fields: what the control shows for a text, the text of what it shows, and
// typing into it. Expected texts written by hand.
#include "records/editors/EditMask.h"

#include <gtest/gtest.h>

TEST(EditMask, ShowsTheTextWithTheLiteralsInTheirPlaces)
{
    struct Case {
        const char *mask;
        QString text;
        QString shown;
        QString textAgain; // the text of what is shown
    };
    const Case cases[] = {
        {"99.99.9999;0; ", QStringLiteral("31022019"), QStringLiteral("31.02.2019"), QStringLiteral("31022019")},
        {"99.99.9999;0; ", QString(), QStringLiteral("  .  .    "), QStringLiteral("        ")},
        {"99.99.9999;0; ", QStringLiteral("3102"), QStringLiteral("31.02.    "), QStringLiteral("3102    ")},
        // A character a place does not take leaves it blank.
        {"99.99.9999;0; ", QStringLiteral("3x022019"), QStringLiteral("3 .02.2019"), QStringLiteral("3 022019")},
        {"99999,99;0; ", QStringLiteral(" 123450"), QStringLiteral(" 1234,50"), QStringLiteral(" 123450")},
        {"#9999,99;0; ", QStringLiteral("-  1250"), QStringLiteral("-  12,50"), QStringLiteral("-  1250")},
        // Literals kept in the text, "_" for a blank when the mask names none.
        {"(999) 999-999", QStringLiteral("(12 ) 345-678"), QStringLiteral("(12_) 345-678"), QStringLiteral("(12 ) 345-678")},
        // Case and an escaped mask character.
        {">LL<ll;1;_", QStringLiteral("abCD"), QStringLiteral("ABcd"), QStringLiteral("ABcd")},
        {"\\9999;0;_", QStringLiteral("123"), QStringLiteral("9123"), QStringLiteral("123")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.text.toStdString());
        const EditMask mask(QString::fromLatin1(c.mask));
        EXPECT_EQ(mask.editText(c.text), c.shown);
        EXPECT_EQ(mask.text(c.shown), c.textAgain);
    }
}

TEST(EditMask, ReadsItsThreeParts)
{
    const EditMask date(QStringLiteral("99.99.9999;0; "));
    EXPECT_FALSE(date.keepsLiterals());
    EXPECT_EQ(date.blank(), u' ');
    ASSERT_EQ(date.places().size(), 10u);
    EXPECT_TRUE(date.places()[2].literal);
    EXPECT_FALSE(date.places()[0].required); // "9" may stay empty
    EXPECT_TRUE(EditMask(QStringLiteral("00")).places()[0].required);

    const EditMask plain(QStringLiteral("999"));
    EXPECT_TRUE(plain.keepsLiterals());
    EXPECT_EQ(plain.blank(), u'_');
    EXPECT_TRUE(EditMask().isEmpty());
}

TEST(EditMask, TypingFillsThePlacesAndSkipsTheLiterals)
{
    const EditMask date(QStringLiteral("99.99.9999;0; "));
    const QString empty = QStringLiteral("  .  .    ");

    auto typed = date.type(empty, 0, u'3');
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->editText, QStringLiteral("3 .  .    "));
    EXPECT_EQ(typed->caret, 1);
    typed = date.type(typed->editText, 1, u'1');
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->editText, QStringLiteral("31.  .    "));
    EXPECT_EQ(typed->caret, 3); // past the dot

    // A dot typed early moves past the dot ahead; other characters are refused.
    typed = date.type(QStringLiteral("3 .  .    "), 1, u'.');
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->editText, QStringLiteral("3 .  .    "));
    EXPECT_EQ(typed->caret, 3);
    EXPECT_FALSE(date.type(empty, 0, u'x'));
    EXPECT_FALSE(date.type(QStringLiteral("31.02.2019"), 10, u'1'));

    // The number field's separator, and a sign in the sign place.
    const EditMask number(QStringLiteral("#9999,99;0; "));
    typed = number.type(QStringLiteral("     ,  "), 0, u'-');
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->editText, QStringLiteral("-    ,  "));
    typed = number.type(QStringLiteral("-12  ,  "), 3, u',');
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->caret, 6);

    const EditMask upper(QStringLiteral(">LL;1;_"));
    typed = upper.type(QStringLiteral("__"), 0, u'ą');
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->editText, QStringLiteral("Ą_"));
}

TEST(EditMask, ErasingBlanksThePlacesAndKeepsTheLiterals)
{
    const EditMask number(QStringLiteral("99999,99;0; "));
    EXPECT_EQ(number.erase(QStringLiteral(" 1234,50"), 3, 7), QStringLiteral(" 12  , 0"));
    EXPECT_EQ(number.nextPlace(5), 6);
    EXPECT_EQ(number.nextPlace(8), 8);
}
