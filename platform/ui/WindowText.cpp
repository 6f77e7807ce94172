/*
 * Reads and writes texts and numeric ids on ordinary Qt widgets, keeping what Qt has no place for
 * in dynamic properties of the widget itself. A template copy pairs items with live widgets, by id
 * search or by position, and passes each text to setWindowText, which picks the setter for the
 * widget's class. Ids must be in place before a copy, since a widget without one is never matched.
 */
#include "platform/ui/WindowText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdint>

namespace mox::ui {

namespace {
const char* const kIdProperty = "moxControlId";
const char* const kTextProperty = "moxWindowText";

// Besides plain equality, the low 16 bits may agree if one side is negative: 65535 and -1 match,
// because 65535 narrows to -1. Two different positive ids never match.
bool sameId(int a, int b) { return a == b || (a != 0 && std::int16_t(a) == std::int16_t(b) && (a < 0 || b < 0)); }

QWidget* findFrom(QWidget* w, int id)
{
    for (QObject* child : w->children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        // Child windows are skipped with everything below them, so a nested dialog's ids cannot be
        // mistaken for this one's.
        if (!cw || cw->isWindow())
            continue;
        if (sameId(controlId(cw), id))
            return cw;
        if (QWidget* found = findFrom(cw, id))
            return found;
    }
    return nullptr;
}
} // namespace

QString withoutMnemonics(const QString& s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            // The extra step consumes the second ampersand, so "A&&B &C" gives "A&B C"; a lone "&"
            // at the end is dropped too.
            if (i + 1 < s.size() && s[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

int controlId(const QWidget* w) { return w ? w->property(kIdProperty).toInt() : 0; }

void setControlId(QWidget* w, int id)
{
    if (w)
        w->setProperty(kIdProperty, id);
}

QWidget* findControl(QWidget* root, int id)
{
    // Widgets without an id read as 0, so searching for 0 would hit the first of those.
    if (!root || id == 0)
        return nullptr;
    return findFrom(root, id);
}

std::string windowText(const QWidget* w)
{
    if (!w)
        return {};
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText().toStdString();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText().toStdString();
    if (w->isWindow())
        return w->windowTitle().toStdString();
    // The stored text goes before the widget's own, because a label displays a stripped copy: set
    // to "&Name", it shows "Name" but still reads back "&Name".
    QVariant stored = w->property(kTextProperty);
    if (stored.isValid())
        return stored.toString().toStdString();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().toStdString();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title().toStdString();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text().toStdString();
    return {};
}

void setWindowText(QWidget* w, const std::string& text)
{
    if (!w)
        return;
    const QString q = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A text set from outside shows from its start, as an edit control
        // does; the line edit would otherwise scroll to its end.
        e->setText(q);
        e->setCursorPosition(0);
        return;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setPlainText(q);
        return;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setEditText(q);
        return;
    }
    if (w->isWindow()) {
        w->setWindowTitle(q);
        return;
    }
    w->setProperty(kTextProperty, q);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(q);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(withoutMnemonics(q));
}

void copyDialogTexts(const DialogTemplate& t, QWidget* live, bool byId)
{
    if (!live)
        return;
    if (!t.caption.empty())
        live->setWindowTitle(QString::fromStdString(t.caption));
    if (byId) {
        // Every template control, in order, hands its text to the first live
        // control with its id; later ones with the same id overwrite it.
        for (const DialogItem& item : t.items) {
            if (item.text.isOrdinal || item.text.text.empty())
                continue;
            if (QWidget* w = findControl(live, int(item.id)))
                setWindowText(w, item.text.text);
        }
        return;
    }
    std::size_t i = 0;
    for (QObject* child : live->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (i >= t.items.size())
            break;
        // The index advances for every non-window child, matched or not. With template ids 10, 11,
        // 12 and live ids 10, 99, 12, the first and third still get their texts; an additional
        // live child would shift all later pairs.
        const DialogItem& item = t.items[i++];
        const int id = controlId(w);
        if (id != 0 && sameId(id, int(item.id)) && !item.text.isOrdinal && !item.text.text.empty())
            setWindowText(w, item.text.text);
    }
}

} // namespace mox::ui
