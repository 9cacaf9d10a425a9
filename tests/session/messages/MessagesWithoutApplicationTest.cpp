// The facility in a program without an application object, such as the command-line tool.
#include "session/messages/MessagePresenter.h"
#include "session/messages/Messages.h"

#include "FakePresenter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Clears the global presenter for the guard's lifetime and puts back the one it replaced when the
// guard goes. Copying is deleted, so the saved presenter is restored exactly once.
class NoPresenter
{
public:
    // setPresenter hands back the presenter it replaces, as a later test checks, so clearing it
    // and saving the old one happen in one call.
    NoPresenter() : m_previous(Messages::setPresenter(nullptr)) {}
    ~NoPresenter() { Messages::setPresenter(m_previous); }
    NoPresenter(const NoPresenter &) = delete;
    NoPresenter &operator=(const NoPresenter &) = delete;

private:
    std::shared_ptr<MessagePresenter> m_previous;
};

TEST(MessagesWithoutApplication, NoApplicationObjectHere)
{
    // A null instance means the tests below take the path for a program with no application
    // object.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(MessagesWithoutApplication, MessagesGoToStandardErrorAndTakeTheDefault)
{
    // With no presenter, each message prints to standard error under a label, and each question
    // returns its default. An explicit kYes gives kYes, a plain question gives kNo, the warning
    // question gives kCancel and the button grid gives empty text.
    const NoPresenter none;
    testing::internal::CaptureStderr();
    Messages::showError(QStringLiteral("Nie można otworzyć pliku."));
    Messages::showInformation(QStringLiteral("Zapisano."));
    const int yes = Messages::question(QStringLiteral("Czy nawiązać połączenie?"), Messages::kYes);
    const int no = Messages::question(QStringLiteral("Usunąć?"));
    const int warning = Messages::warningQuestion(QStringLiteral("Zapisać?"), QStringLiteral("Zrezygnuj"));
    // As the expected output shows, the text before "|" is printed as the label, so "Import|Co
    // dalej?" becomes "Import: Co dalej?".
    const QString chosen = Messages::buttonGrid(QStringLiteral("Import|Co dalej?"), {{QStringLiteral("Dalej")}}, 150);
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(yes, Messages::kYes);
    EXPECT_EQ(no, Messages::kNo);
    EXPECT_EQ(warning, Messages::kCancel);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(QString::fromStdString(printed),
              QStringLiteral("Błąd!: Nie można otworzyć pliku.\n"
                             "Komunikat: Zapisano.\n"
                             "Pytanie: Czy nawiązać połączenie?\n"
                             "Pytanie: Usunąć?\n"
                             "Ostrzeżenie!: Zapisać?\n"
                             "Import: Co dalej?\n"));
}

TEST(MessagesWithoutApplication, APresenterIsCalledOnTheAskingThread)
{
    PresenterScope scope;
    // Every request is answered with 4; the expected "Dodaj" shows that 4 picks the second button
    // of the first row.
    scope.presenter->answerWith = [](const MessageRequest &) { return 4; };
    QString chosen;
    QThread *presentedOn = nullptr;
    // The grid is asked from a plain std::thread with no event loop, and the presenter must see
    // the request on that same thread.
    std::thread worker([&] {
        chosen = Messages::buttonGrid(QStringLiteral("Import|Co dalej?"),
                                      {{QStringLiteral("Zastąp"), QStringLiteral("Dodaj")}, {QStringLiteral("Pomiń")}}, 150);
        presentedOn = QThread::currentThread();
    });
    // The join comes before chosen and presentedOn are read, since the worker writes both.
    worker.join();
    EXPECT_EQ(chosen, QStringLiteral("Dodaj"));
    const auto seen = scope.presenter->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, presentedOn);
    EXPECT_EQ(seen[0].request.kind, MessageRequest::Kind::ButtonGrid);
    EXPECT_EQ(seen[0].request.buttonWidth, 150);
}

TEST(MessagesWithoutApplication, SetPresenterGivesBackThePreviousOne)
{
    // Two separate presenters make each returned pointer distinguishable. Putting the original
    // back at the end leaves the global setting as later tests expect.
    auto first = std::make_shared<FakePresenter>();
    auto second = std::make_shared<FakePresenter>();
    const auto original = Messages::setPresenter(first);
    EXPECT_EQ(Messages::setPresenter(second), first);
    EXPECT_EQ(Messages::setPresenter(original), second);
}

TEST(MessagesWithoutApplication, AskFillsInTheAnswer)
{
    PresenterScope scope;
    MessageRequest request;
    request.kind = MessageRequest::Kind::Question;
    request.text = QStringLiteral("Dalej?");
    request.defaultAnswer = Messages::kYes;
    // ask writes its result into the request it is given. A question answers with its default
    // here, leaves chosenText empty, and is no longer busy once it returns.
    EXPECT_EQ(Messages::ask(request), Messages::kYes);
    EXPECT_EQ(request.answer, Messages::kYes);
    EXPECT_TRUE(request.chosenText.isEmpty());
    EXPECT_FALSE(Messages::busy());
}

} // namespace
