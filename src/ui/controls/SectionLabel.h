#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace lumen {

// The heading of a section: the title upper-cased (10 semibold, tracking 1.4), a flexible
// space, and the trailing note (10 regular) only when there is one; all in `T::grey`, with 4 pixels
// of padding above. The texts are QLabels, so screen readers read them.
class SectionLabel final : public QWidget
{
    Q_OBJECT

public:
    explicit SectionLabel(const QString &title, const QString &trailing = {}, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);

    [[nodiscard]] QString trailing() const { return m_trailing; }
    // An empty note removes the trailing label altogether (there is no empty label).
    void setTrailing(const QString &trailing);

private:
    QString m_title;
    QString m_trailing;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_trailingLabel = nullptr;
};

} // namespace lumen
