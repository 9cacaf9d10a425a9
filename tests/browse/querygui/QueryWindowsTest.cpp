// The query windows on the offscreen platform, with a runner of their own: what the buttons
// build, what "OK" sends, the filters' boxes, and the criteria window's form item.
#include "browse/querygui/QueryWindows.h"

#include "records/form/FormDescription.h"

#include "support/MessageCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(QueryWindows, TheElementaryWindowSendsItsExpressionAndRecallsIt)
{
    QStringList sent;
    int sortChoice = 1;
    QStringList earlier;
    const auto run = [&sent](const QString &text, const QString &description) -> std::optional<int> {
        sent << text << description;
        return 4;
    };
    {
        TOknoElementarne window(QStringLiteral("Słowa"), {QStringLiteral("Autor"), QStringLiteral("Tytuł")}, sortChoice, earlier, run);
        // The window titles itself with the criterion name in quotes; the run callback records the
        // query text and then the description, and returns 4.
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Szukaj wg \"Słowa\""));
        window.patterns()->setPlainText(QStringLiteral("a\nb"));
        window.choose(QueryTexts::Match::Word);
        window.button(QStringLiteral("Poszerz (lub)"))->click();
        EXPECT_TRUE(window.patterns()->toPlainText().isEmpty());
        window.patterns()->setPlainText(QStringLiteral("c"));
        window.choose(QueryTexts::Match::Equal);
        window.button(QStringLiteral("Zawęż (i)"))->click();
        // The block ends the window's lifetime before the checks, so they see only what accept and
        // the buttons produced.
        window.accept();
    }
    // The double spaces around LUB and I, and after the opening parenthesis, belong to the
    // expected text.
    const QString expression = QStringLiteral("( SŁOWO \"a\"  LUB  SŁOWO \"b\")  I  RÓWNY \"c\"");
    // Only the query text gets the SORTUJ prefix built from the sort keys and sortChoice; the
    // description carries just the quoted criterion name and the expression.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("SORTUJ \"Autor\" \"Słowa\" ") + expression,
                                 QStringLiteral("\"Słowa\" ") + expression}));
    // After accept, the shared list holds the expression, which a later window recalls with
    // "Poprzednie".
    EXPECT_EQ(earlier, QStringList{expression});

    // "OK" on an empty expression takes the patterns with a bare "LUB"; "Poprzednie" recalls.
    sent.clear();
    // With no sort keys this window sends no SORTUJ prefix, and it shares the same earlier list.
    TOknoElementarne again(QStringLiteral("Słowa"), {}, sortChoice, earlier, run);
    again.button(QStringLiteral("Poprzednie"))->click();
    EXPECT_EQ(again.expression()->toPlainText(), expression);
    again.expression()->clear();
    again.patterns()->setPlainText(QStringLiteral("x\ny"));
    again.accept();
    // With the expression box empty, each pattern line becomes a POCZĄTEK match and the lines are
    // joined with a bare LUB.
    EXPECT_EQ(sent.value(0), QStringLiteral("\"Słowa\"  POCZĄTEK \"x\" LUB POCZĄTEK \"y\""));
}

TEST(QueryWindows, TheComplexWindowCombinesByNumberAndRefusesAnEmptyQuery)
{
    MessageCapture messages;
    QueryHistory history;
    history.add(3, QStringLiteral("pierwsze"), QStringLiteral("a"));
    history.add(7, QStringLiteral("drugie"), QStringLiteral("b"));
    int sortChoice = 0;
    QStringList sent;
    TOknoZlozone window(history, {}, sortChoice, [&sent](const QString &text, const QString &) -> std::optional<int> {
        sent << text;
        return 9;
    });
    // An empty edit only shows the message and sends nothing, so sent holds one entry at the end.
    window.accept();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Wypełnij pole wyrażenia wyszukiwawczego")});
    window.takeLine(0);
    window.chooseOperator(2);
    window.takeLine(1);
    EXPECT_EQ(window.edit()->text(), QStringLiteral("(3)/7"));
    window.accept();
    EXPECT_EQ(sent, QStringList{QStringLiteral("(3)/7")}); // no sort keys: no prefix
}

TEST(QueryWindows, TheFilterWindowWritesTheBoxesLetterByLetter)
{
    // The state string has one letter per box: T for checked, N for unchecked, and lowercase n for
    // a disabled box, which keeps its letter whatever the other boxes do.
    TOknoFiltrow window({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("TNn"));
    ASSERT_EQ(window.boxes().size(), 3);
    EXPECT_FALSE(window.boxes()[2]->isEnabled());
    window.boxes()[0]->setChecked(false);
    window.boxes()[1]->setChecked(true);
    EXPECT_EQ(window.state(), QStringLiteral("NTn"));
}

TEST(QueryWindows, TheFirstCriterionIsEditedInItsOwnForm)
{
    // The two fields sit at y 5 and 30, so sorting by y below puts Q.1 first and Q.2 second.
    ParsedForm form = FormDescription::parseText(QStringLiteral("BEGIN\n  FIELD 'Q.1' ON 5, 5, 200\n  FIELD 'Q.2' ON 5, 30, 200\nEND\n"));
    ASSERT_TRUE(form.root);
    CriterionChoice opis{QStringLiteral("Opis"), false, QString(), true, std::shared_ptr<const my_formular>(std::move(form.root)), {}};
    CriterionChoice autor{QStringLiteral("Autor"), true, QString(), false, nullptr, {}};
    // The saved state lists field and value pairs split by "|", so opening the form restores Q.2
    // to "stary".
    QHash<QString, QString> states{{QStringLiteral("Opis"), QStringLiteral("Q.2|stary|")}};
    TOknoKryteriow window({opis, autor}, {}, 0, states, {}, {}, QString());
    QList<QLineEdit *> fields;
    // Every line edit except the Autor criterion's text box belongs to the Opis form.
    for (QLineEdit *edit : window.findChildren<QLineEdit *>())
        if (edit != window.textOf(QStringLiteral("Autor")))
            fields << edit;
    ASSERT_EQ(fields.size(), 2);
    std::sort(fields.begin(), fields.end(), [](QLineEdit *a, QLineEdit *b) { return a->y() < b->y(); });
    EXPECT_EQ(fields[1]->text(), QStringLiteral("stary"));
    fields[0]->setText(QStringLiteral("a|b"));
    window.execute();
    // In the scratch record's order: what the state brought back first.
    EXPECT_EQ(window.query(), QStringLiteral("\"Opis\" \"Q.2|stary|Q.1|a") + QChar(27) + QStringLiteral("1b|\""));
    // execute writes the new state back into the caller's hash under the criterion name.
    EXPECT_EQ(states.value(QStringLiteral("Opis")), QStringLiteral("Q.2|stary|Q.1|a") + QChar(27) + QStringLiteral("1b|"));
}

TEST(QueryWindows, AnIndexItemTakesItsHeadingFromTheAuthorityFile)
{
    MessageCapture messages;
    // The third field names the authority file; Tytuł has none.
    CriterionChoice autor{QStringLiteral("Autor"), true, QStringLiteral("A"), false, nullptr, {}};
    CriterionChoice tytul{QStringLiteral("Tytuł"), true, QString(), false, nullptr, {}};
    QHash<QString, QString> states;
    TOknoKryteriow window({autor, tytul}, {}, 0, states, {}, {}, QString());
    QStringList asked;
    std::optional<QString> answer = QStringLiteral("Mickiewicz, Adam (1798-1855)");
    // The look-up gets the file and the typed text; an empty optional means nothing was chosen.
    window.setHeadingLookUp([&](const QString &file, const QString &text) {
        asked << file << text;
        return answer;
    });
    window.textOf(QStringLiteral("Autor"))->setText(QStringLiteral("mick"));
    window.authorityButton(QStringLiteral("Autor"))->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("A"), QStringLiteral("mick")}));
    EXPECT_EQ(window.textOf(QStringLiteral("Autor"))->text(), QStringLiteral("Mickiewicz, Adam (1798-1855)"));
    // Nothing chosen: the text stays.
    answer.reset();
    window.authorityButton(QStringLiteral("Autor"))->click();
    EXPECT_EQ(window.textOf(QStringLiteral("Autor"))->text(), QStringLiteral("Mickiewicz, Adam (1798-1855)"));
    // A criterion without an authority file says so and asks nobody.
    window.authorityButton(QStringLiteral("Tytuł"))->click();
    // Each look-up adds two entries, so 4 means only the two Autor clicks asked.
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak kartoteki wzorcowej")});
}
