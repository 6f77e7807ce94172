/*
 * Passes key presses through the owner's hooks before QLineEdit edits the text. onKeyDown comes
 * first, then acceptChar for the typed characters, and the base class gets the key only if neither
 * stops it. Hooks left unset are skipped.
 */
#include "platform/ui/EditWindow.h"

#include "platform/ui/Font.h"

#include <QKeyEvent>

namespace mox::ui {

EditWindow::EditWindow(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(Font::defaultGui().qfont());
}

void EditWindow::setCaret(int position)
{
    deselect();
    setCursorPosition(position < 0 ? 0 : position);
}

void EditWindow::keyPressEvent(QKeyEvent* event)
{
    KeyInfo key = keyInfoFrom(*event);
    if (key.vk != 0 && onKeyDown && onKeyDown(key)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys whose text starts with a control character, such as Backspace, go past the filter to
    // the base class.
    if (acceptChar && !typed.isEmpty() && typed[0].isPrint()) {
        // Split by code point, so a surrogate pair is judged as one character.
        for (char32_t ch : typed.toUcs4())
            if (!acceptChar(ch)) {
                event->accept(); // swallowed
                if (onCharRefused)
                    onCharRefused(ch);
                return;
            }
    }
    QLineEdit::keyPressEvent(event);
}

void EditWindow::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (onFocusLost)
        onFocusLost();
}

bool EditWindow::event(QEvent* event)
{
    // Tab and Backtab reach keyPressEvent instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

} // namespace mox::ui

// The class's meta-object code, generated from its header.
#include "moc_EditWindow.cpp"
