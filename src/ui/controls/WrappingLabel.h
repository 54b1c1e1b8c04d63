#pragma once

#include <QLabel>

namespace lumen {

// A label whose text wraps between words and, where one word is wider than a line can be (a web
// address, a customer name without blanks), anywhere inside that word, so no text widens its column.
//
// Qt's label breaks lines only between words. The text it is given therefore carries an invisible
// break opportunity (U+200B) between the characters of every long word; fullText(), the accessible
// name and everything copied from a selectable label are the text without them.
class WrappingLabel : public QLabel
{
    Q_OBJECT

public:
    // Words of more characters than this may break anywhere; shorter ones always fit a line.
    static constexpr int longWord = 20;

    explicit WrappingLabel(QWidget *parent = nullptr);
    WrappingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

    [[nodiscard]] QString fullText() const { return m_fullText; }
    void setFullText(const QString &text);

    // `text` with U+200B between the characters (grapheme clusters) of each word longer than
    // `longWord`; works on rich text too, as long as tags and entities are short words.
    [[nodiscard]] static QString breakable(const QString &text);
    [[nodiscard]] static QString withoutBreaks(QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copySelection(int mode) const;

    QString m_fullText;
};

} // namespace lumen
