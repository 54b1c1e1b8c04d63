/*
 * Shows word-wrapped text in which overlong words can break too, by inserting invisible break
 * marks between their characters. `setFullText` keeps the original in `m_fullText` and hands the
 * marked copy to QLabel. Selections are made on that marked copy, so the copy paths here go
 * through `copySelection`, which strips the marks again.
 */
#include "WrappingLabel.h"

#include "ui/theme/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The zero-width space: it takes no room but allows a line break at its place.
constexpr QChar breakOpportunity(0x200B);

// The positions of the grapheme boundaries inside text[from, to).
QList<qsizetype> graphemeBoundaries(const QString &text, qsizetype from, qsizetype to)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(from);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < to; at = graphemes.toNextBoundary())
        boundaries.append(at);
    return boundaries;
}

} // namespace

WrappingLabel::WrappingLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

WrappingLabel::WrappingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : WrappingLabel(parent)
{
    setFont(font);
    Theme::setTextColor(this, color);
    setFullText(text);
}

void WrappingLabel::setFullText(const QString &text)
{
    // The null test lets a call through while the label has no text yet, even if the new text
    // equals the stored one.
    if (text == m_fullText && !QLabel::text().isNull())
        return;
    m_fullText = text;
    setText(breakable(text));
    // Rich text is markup, so it is not used as the spoken name. Otherwise the name is the text
    // without break marks.
    if (textFormat() != Qt::RichText)
        setAccessibleName(text);
}

QString WrappingLabel::breakable(const QString &text)
{
    // A text this short cannot contain a word that is longer.
    if (text.size() <= longWord)
        return text;
    QString result;
    qsizetype start = 0;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype end = lines.toNextBoundary(); end > 0; end = lines.toNextBoundary()) {
        // A word: the run between two places where a line may already break.
        const QList<qsizetype> inside = end - start > longWord ? graphemeBoundaries(text, start, end)
                                                               : QList<qsizetype>{};
        // The first test counted UTF-16 units, this one counts whole characters. A word of n
        // characters has n - 1 inner boundaries, so exactly `longWord` characters still stay
        // unmarked. In a word that is long enough, each inner boundary gets a mark, as "abcd"
        // would get three.
        if (inside.size() < longWord) {
            result += QStringView(text).mid(start, end - start);
        } else {
            qsizetype from = start;
            for (qsizetype at : inside) {
                result += QStringView(text).mid(from, at - from);
                result += breakOpportunity;
                from = at;
            }
            result += QStringView(text).mid(from, end - from);
        }
        start = end;
    }
    result += QStringView(text).mid(start);
    return result;
}

QString WrappingLabel::withoutBreaks(QString text)
{
    text.remove(breakOpportunity);
    return text;
}

void WrappingLabel::copySelection(int mode) const
{
    // Without a selection the clipboard keeps what it holds.
    if (!hasSelectedText())
        return;
    QApplication::clipboard()->setText(withoutBreaks(selectedText()), QClipboard::Mode(mode));
}

void WrappingLabel::keyPressEvent(QKeyEvent *event)
{
    // Taken before the base class, whose own copy would include the marks.
    if (event == QKeySequence::Copy && hasSelectedText()) {
        copySelection(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void WrappingLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so that the selection is final and its own clipboard write is the
    // one replaced.
    QLabel::mouseReleaseEvent(event);
    // What the label put into the desktop's selection carries the break marks.
    if (QApplication::clipboard()->supportsSelection())
        copySelection(QClipboard::Selection);
}

void WrappingLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction *copy = menu.addAction(u"Kopieren"_s, this, [this] { copySelection(QClipboard::Clipboard); });
    copy->setEnabled(hasSelectedText());
    // The length is that of the marked text, which is what the selection runs over; `m_fullText`
    // can be shorter.
    menu.addAction(u"Alles auswählen"_s, this, [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
}

} // namespace lumen
