#pragma once

// A form description built over a record in a window of its own and shown on the offscreen
// platform, as the tests of the runtime editors need it. The host answering the editors' events
// is the test's; it must outlive the editors, which go first.
#include "records/form/FormDescription.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/my_editor.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QWidget>

#include <memory>

class FormOnScreen
{
public:
    ~FormOnScreen() { root.reset(); }

    // Parses the description, reads the record from its transfer text, builds the editors in a
    // window of the given size and shows it. The parser's messages, or empty.
    QString show(const QString &description, const QString &recordText, EditorHost &host, QSize size)
    {
        parsed = FormDescription::parseText(description);
        if (!parsed.messages.empty() || !parsed.root)
            return FormDescription::renderMessages(parsed.messages);
        record = my_record::parse_transfer_text(recordText);
        window.resize(size);
        root = EditorBuilder::buildRoot(*parsed.root, &window, record, host);
        window.show();
        QApplication::setActiveWindow(&window);
        return {};
    }

    // The editor of that kind bound to the name, among the form's top-level editors.
    template <class Editor>
    Editor *editorOf(const QString &name) const
    {
        for (const auto &child : root->children())
            if (auto *editor = dynamic_cast<Editor *>(child.get()); editor && editor->name() == name)
                return editor;
        return nullptr;
    }

    ParsedForm parsed;
    my_record record;
    QWidget window;
    std::unique_ptr<my_editor> root;
};
