// The parameter window on the offscreen platform: a form over a scratch record, its programs
// checking the values on "WYKONAJ", the window shown again until they are right, and the values
// text that comes back. A picture of it goes to $KATALOG_SHOTS_DIR when it is set.
#include "act/ActCompiler.h"
#include "records/form/FormDescription.h"
#include "records/gui/ParameterProgramsHost.h"
#include "records/gui/TOknoParametrow.h"
#include "records/model/my_record.h"

#include "session/messages/FakePresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The form has two variables, ROK and NAZWA, one field each; the label binds nothing.
const char *const kForm = "BEGIN\n"
                          "  LABEL 'Rok:' ON 5, 7\n"
                          "  FIELD 'ROK' ON 60, 5, 80\n"
                          "  FIELD 'NAZWA' ON 60, 30, 200\n"
                          "END\n";

// The year must be given before the report runs.
const char *const kPrograms = "[HELP WYKONAJ]\n"
                              "BEGIN\n"
                              "  GRUPA('ROK')\n"
                              "  POZYCJA = ''\n"
                              "  IF POLE = ''\n"
                              "    PRINT('Podaj rok|ROK')\n"
                              "  ENDIF\n"
                              "  BACK\n"
                              "END\n";

// Acts each time the window is shown: `step` gets how many times it was shown before, and runs
// once the window's own loop has started.
class Showings : public QObject
{
public:
    // The filter must be installed before runWithForm or runFiltered, because the window is shown,
    // and its loop runs, inside those calls.
    Showings(QDialog &window, std::function<void(int)> step) : m_step(std::move(step)) { window.installEventFilter(this); }
    int count() const { return m_count; }

protected:
    // Counts Show events and defers the step through a zero timer, so that it runs once the show
    // has been handled and the dialog's loop is running. Returning false lets the window handle
    // the event as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // The count before the increment, so the first showing passes 0.
            const int shown = m_count++;
            // With `this` as the timer's context, a step still queued when Showings is destroyed
            // never runs.
            QTimer::singleShot(0, this, [this, shown] { m_step(shown); });
        }
        return false;
    }

private:
    std::function<void(int)> m_step;
    int m_count = 0;
};

// value() gives null for an index past the end; the order is the order of findChildren.
QLineEdit *fieldAt(TOknoParametrow &window, int index)
{
    return window.formPanel()->findChildren<QLineEdit *>().value(index);
}

Act::Sections programs()
{
    // Compiles kPrograms into event sections under the name "ACT". The empty callback drops any
    // compile messages.
    return Act::compileEventLines(Act::splitScriptLines(QString::fromUtf8(kPrograms)), QStringLiteral("ACT"), [](const QString &) {});
}

} // namespace

TEST(ParameterWindow, ShownAgainUntilTheProgramsFindTheValuesRight)
{
    // The scope's presenter records each message request, so the test can check that exactly one
    // was made.
    PresenterScope messages;
    const ParsedForm form = FormDescription::parseText(QString::fromUtf8(kForm));
    ASSERT_TRUE(form.messages.empty());
    ParameterProgramsHost host(programs());
    TOknoParametrow window;
    // At showing 0 the year is still empty, so WYKONAJ prints "Podaj rok|ROK" and the window is
    // shown again. At showing 1 the year is filled in, so the click ends the run.
    Showings showings(window, [&](int shown) {
        if (shown == 1) {
            fieldAt(window, 0)->setText(QStringLiteral("2019"));
        }
        window.executeButton()->click();
    });
    // The literal is split after \x1b because a hex escape would otherwise swallow the following
    // "1b" as well.
    const QString values = window.runWithForm(QStringLiteral("Zestawienie"), *form.root, QStringLiteral("Drukuj"),
                                              QStringLiteral("ROK||NAZWA|a\x1b" "1b|"), &host);
    EXPECT_EQ(showings.count(), 2);
    ASSERT_EQ(messages.presenter->requests().size(), 1u);
    EXPECT_EQ(messages.presenter->requests()[0].request.text, QStringLiteral("Podaj rok"));
    // The empty initial year made no variable: the year typed comes after the name.
    EXPECT_EQ(values, QStringLiteral("NAZWA|a\x1b" "1b|ROK|2019|"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zestawienie"));
    // The scratch record exists only while runWithForm runs.
    EXPECT_EQ(window.record(), nullptr);
}

TEST(ParameterWindow, ClosingItCancels)
{
    const ParsedForm form = FormDescription::parseText(QString::fromUtf8(kForm));
    TOknoParametrow window;
    window.showSortChoice({QStringLiteral("Autor"), QStringLiteral("Tytuł")}, 0);
    Showings showings(window, [&](int) {
        const QString shots = qEnvironmentVariable("KATALOG_SHOTS_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            window.grab().save(QDir(shots).filePath(QStringLiteral("parameter-window.png")));
        }
        // Rejecting the window cancels the run, so runWithForm returns an empty string.
        window.reject();
    });
    EXPECT_EQ(window.runWithForm(QStringLiteral("Zestawienie"), *form.root, QStringLiteral("Wykonaj"), QString(), nullptr),
              QString());
}

TEST(ParameterWindow, AFormThatBindsNothingGivesTwoBars)
{
    // A form with a label and no field has no variables, so executing it gives just the two bars.
    const ParsedForm form = FormDescription::parseText(QStringLiteral("BEGIN\n  LABEL 'Bez pól' ON 5, 5\nEND\n"));
    TOknoParametrow window;
    Showings showings(window, [&](int) { window.executeButton()->click(); });
    EXPECT_EQ(window.runWithForm(QStringLiteral("Zestawienie"), *form.root, QStringLiteral("Wykonaj"), QString(), nullptr),
              QStringLiteral("||"));
}

TEST(ParameterWindow, ARunFilteredKeepsTheWholeResultForTheNextRun)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("PAR.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file holds a form with the ROK field only, so INNA is not one of its variables.
        out.write("BEGIN\n  FIELD 'ROK' ON 60, 5, 80\nEND\n");
    }
    TOknoParametrow window;
    window.showSortChoice({QStringLiteral("Autor"), QStringLiteral("Tytuł")}, 1);
    int sortShown = -1;
    Showings showings(window, [&](int) {
        sortShown = window.findChild<QComboBox *>()->currentIndex();
        fieldAt(window, 0)->setText(QStringLiteral("2020"));
        window.executeButton()->click();
    });
    // runFiltered returns only the form's variables with their new values. It writes back into
    // `values` the whole text, with ROK replaced and INNA kept for the next run.
    QString values = QStringLiteral("ROK|2019|INNA|x|");
    EXPECT_EQ(window.runFiltered(QStringLiteral("Zestawienie"), file, QStringLiteral("Wykonaj"), values, nullptr),
              QStringLiteral("ROK|2020|"));
    EXPECT_EQ(values, QStringLiteral("ROK|2020|INNA|x|"));
    EXPECT_EQ(sortShown, 2);
    EXPECT_EQ(window.sortChoice(), 2);
    // The sort choice group box is hidden after the run.
    EXPECT_TRUE(window.findChild<QGroupBox *>()->isHidden());
    // A form file that does not exist gives an empty result.
    EXPECT_EQ(window.runWithFile(QStringLiteral("Zestawienie"), folder.filePath(QStringLiteral("brak.txt")),
                                 QStringLiteral("Wykonaj"), QString(), nullptr),
              QString());
}
