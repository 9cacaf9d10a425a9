// Pictures of the windows, to look at: a yes/no question with a long text, a button grid and the
// progress window with its gauge and button. They go to $KATALOG_SHOTS_DIR when it is set,
// otherwise to a temporary folder that is removed afterwards.
#include "session/gui/MessageWindow.h"
#include "session/gui/ProgressWindow.h"

#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture, and so its own temporary folder when no folder is chosen.
class ScreenshotTest : public testing::Test
{
protected:
    // A non-empty KATALOG_SHOTS_DIR wins and is created if it is missing; otherwise the pictures
    // go into m_temporary, which QTemporaryDir removes when the fixture is destroyed.
    QString folder() const
    {
        const QString chosen = qEnvironmentVariable("KATALOG_SHOTS_DIR");
        if (!chosen.isEmpty()) {
            QDir().mkpath(chosen);
            return chosen;
        }
        return m_temporary.path();
    }

    void save(QWidget &window, const QString &name)
    {
        window.show();
        const QPixmap picture = window.grab();
        EXPECT_FALSE(picture.isNull());
        // grab() draws at the device pixel ratio, so on a high-density screen the picture is
        // larger than the window by that factor.
        EXPECT_EQ(picture.size(), window.size() * picture.devicePixelRatio());
        EXPECT_TRUE(picture.save(QDir(folder()).filePath(name)));
        // Hidden again so the same window can be shown and saved a second time, as the progress
        // test does.
        window.hide();
    }

private:
    QTemporaryDir m_temporary;
};

TEST_F(ScreenshotTest, Question)
{
    MessageRequest request;
    request.kind = MessageRequest::Kind::Question;
    request.text = QStringLiteral(
        "Rekord został zmieniony przez innego użytkownika w czasie, gdy był otwarty do edycji. Zapisanie go teraz "
        "zastąpi zmiany wprowadzone przez tamtego użytkownika, a tej operacji nie można cofnąć.\r\n"
        "Czy mimo to zapisać rekord?");
    // A long text with a line break and No as the default, to see how the text wraps and which
    // button is marked.
    request.defaultAnswer = Messages::kNo;
    MessageWindow window(request);
    save(window, QStringLiteral("message-question.png"));
}

TEST_F(ScreenshotTest, ButtonGrid)
{
    MessageRequest request;
    request.kind = MessageRequest::Kind::ButtonGrid;
    request.text = QStringLiteral("Import rekordu|W katalogu są już rekordy podobne do importowanego.\r\nCo zrobić z rekordem?");
    // Two uneven rows, of three buttons and of two, with buttons 150 pixels wide.
    request.buttons = {{QStringLiteral("Zastąp pierwszy"), QStringLiteral("Zastąp drugi"), QStringLiteral("*Dodaj jako nowy")},
                       {QStringLiteral("Pomiń"), QStringLiteral("Zakończ import")}};
    request.buttonWidth = 150;
    MessageWindow window(request);
    save(window, QStringLiteral("message-grid.png"));
}

TEST_F(ScreenshotTest, WarningQuestionAndError)
{
    MessageRequest warning;
    warning.kind = MessageRequest::Kind::WarningQuestion;
    warning.text = QStringLiteral("Rekord zmieniono. Zapisać zmiany?");
    warning.extraButton = QStringLiteral("Zrezygnuj");
    MessageWindow first(warning);
    save(first, QStringLiteral("message-warning-question.png"));

    MessageRequest error;
    error.kind = MessageRequest::Kind::Error;
    error.text = QStringLiteral("Najpierw należy zamknąć otwarte rekordy!");
    MessageWindow second(error);
    save(second, QStringLiteral("message-error.png"));
}

TEST_F(ScreenshotTest, ProgressWindow)
{
    ProgressWindow window;
    ProgressView::Setup setup;
    setup.caption = QStringLiteral("Operacja globalna");
    setup.gaugeShown = true;
    setup.abortShown = true;
    window.configure(setup);
    // The bar is 420 of 1000 full.
    window.setGauge(420, 1000);
    save(window, QStringLiteral("progress-abort.png"));

    ProgressView::Setup wait;
    wait.caption = QStringLiteral("Proszę czekać...");
    wait.text = QStringLiteral("Pobieranie kolekcji");
    // The same window is reused: this configure drops the gauge and the button for a text panel,
    // so the picture also shows how it looks after being set up again.
    window.configure(wait);
    save(window, QStringLiteral("progress-wait.png"));
}

} // namespace
