#include "SectionLabel.h"

#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lumen {

SectionLabel::SectionLabel(const QString &title, const QString &trailing, QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 4, 0, 0); // padding above only
    m_titleLabel = Theme::makeLabel(QString(), Theme::sectionFont(), T::grey, this);
    m_row->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    m_row->addStretch(1);
    // The row takes the full width, as the flexible space asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTitle(title);
    setTrailing(trailing);
}

void SectionLabel::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title.toUpper());
    // Screen readers read the words as written, not the upper-cased letters.
    m_titleLabel->setAccessibleName(title);
}

void SectionLabel::setTrailing(const QString &trailing)
{
    m_trailing = trailing;
    if (trailing.isEmpty()) {
        delete m_trailingLabel;
        m_trailingLabel = nullptr;
        return;
    }
    if (!m_trailingLabel) {
        m_trailingLabel = Theme::makeLabel(QString(), Theme::noteFont(), T::grey, this);
        m_row->addWidget(m_trailingLabel, 0, Qt::AlignVCenter);
    }
    Theme::setTextInPlace(m_trailingLabel, trailing);
}

} // namespace lumen
