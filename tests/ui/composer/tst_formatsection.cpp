#include "SectionFixture.h"

#include "ui/composer/CropStage.h"
#include "ui/composer/FormatSection.h"
#include "ui/composer/MediaCard.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/Seg.h"
#include "ui/controls/SymbolView.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

MediaItem video()
{
    MediaItem item;
    item.url = QUrl::fromLocalFile(u"/tmp/Sommerfest am See.mp4"_s);
    item.kind = MediaItem::Kind::video;
    item.size = QSizeF(1920, 1080);
    item.duration = 43;
    return item;
}

} // namespace

class TestFormatSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notes_data()
    {
        QTest::addColumn<PostType>("type");
        QTest::addColumn<Ratio>("ratio");
        QTest::addColumn<QString>("note");
        QTest::newRow("portrait") << PostType::post << Ratio::portrait << u"Story, Reel, TikTok, Shorts"_s;
        QTest::newRow("feed") << PostType::post << Ratio::feed << u"Feed Instagram und Facebook"_s;
        QTest::newRow("square") << PostType::job << Ratio::square << u"Feed überall"_s;
        QTest::newRow("wide") << PostType::post << Ratio::wide << u"YouTube, X, Facebook"_s;
        QTest::newRow("story") << PostType::story << Ratio::portrait << u"Story und Reel sind immer 9:16"_s;
    }

    void notes()
    {
        QFETCH(PostType, type);
        QFETCH(Ratio, ratio);
        QFETCH(QString, note);
        test::SectionFixture f;
        FormatSection section(*f.store);
        f.store->setRatio(ratio);
        f.store->setPostType(type);
        QCOMPARE(section.formatHeading()->trailing(), note);
    }

    void verticalTypesLockTheFormat_data()
    {
        QTest::addColumn<PostType>("type");
        QTest::newRow("story") << PostType::story;
        QTest::newRow("reel") << PostType::reel;
    }

    void verticalTypesLockTheFormat()
    {
        QFETCH(PostType, type);
        test::SectionFixture f;
        FormatSection section(*f.store);
        f.store->setRatio(Ratio::feed);
        f.store->setPostType(type);
        QCOMPARE(section.seg()->selectedIndex(), 0); // 9:16 at once
        QVERIFY(section.seg()->isOptionEnabled(0));
        for (int i = 1; i < 4; ++i)
            QVERIFY(!section.seg()->isOptionEnabled(i));
        QTest::mouseClick(section.seg()->optionButton(1), Qt::LeftButton);
        QCOMPARE(f.store->ratio(), Ratio::portrait);

        f.store->setPostType(PostType::post);
        QTest::mouseClick(section.seg()->optionButton(1), Qt::LeftButton);
        QCOMPARE(f.store->ratio(), Ratio::feed);
    }

    void mediaCard()
    {
        test::SectionFixture f;
        FormatSection section(*f.store);
        QCOMPARE(section.mediaHeading()->trailing(), u"MP4, MOV, JPG, PNG, HEIC"_s);
        QVERIFY(!section.mediaCard()->isVisibleTo(&section));
        QVERIFY(section.stage()->isVisibleTo(&section));

        f.store->setMedia(video());
        f.store->setFocus(QPointF(0.1, 0.8));
        QVERIFY(section.mediaCard()->isVisibleTo(&section));
        QCOMPARE(section.mediaHeading()->trailing(), QString());
        QCOMPARE(section.mediaCard()->nameLabel()->text(), u"Sommerfest am See.mp4"_s);
        QCOMPARE(section.mediaCard()->sizeLabel()->text(), f.store->media()->sizeText());

        QPushButton *remove = section.mediaCard()->removeButton();
        QCOMPARE(remove->toolTip(), u"Medium entfernen"_s);
        QCOMPARE(remove->accessibleName(), u"Medium entfernen"_s);
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(!f.store->media().has_value());
        QCOMPARE(f.store->focus(), QPointF(0.5, 0.5));
        QVERIFY(!section.mediaCard()->isVisibleTo(&section));
    }

    // The kind symbol is drawn for the scale of the screen it is painted on, so after a move to a
    // screen of another scale it is as sharp as a symbol drawn there in the first place.
    void kindSymbolIsSharpOnEveryScreen()
    {
        test::SectionFixture f;
        FormatSection section(*f.store);
        f.store->setMedia(video());
        SymbolView *icon = section.mediaCard()->kindIcon();
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        for (const qreal scale : {1.0, 2.0, 1.5, 3.0}) {
            const auto canvas = [&] {
                QImage image((QSizeF(icon->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                image.fill(Qt::transparent);
                return image;
            };
            QImage drawn = canvas();
            icon->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage expected = canvas();
            {
                QPainter painter(&expected);
                Theme::symbol(Symbol::film, T::lavender).paint(&painter, QRect(QPoint(), icon->size()));
            }
            QVERIFY2(drawn == expected, qPrintable(u"blurred at scale %1"_s.arg(scale)));
        }
    }

    void longTextsAreCutWithAMark_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("file name: the middle goes") << int(Qt::ElideMiddle) << u"Ein"_s << u".mp4"_s;
        QTest::newRow("title: the end goes") << int(Qt::ElideRight) << u"Ein sehr"_s << u"…"_s;
    }

    void longTextsAreCutWithAMark()
    {
        QFETCH(int, mode);
        QFETCH(QString, start);
        QFETCH(QString, end);
        ElidedLabel label{Qt::TextElideMode(mode)};
        label.setText(u"Ein sehr langer Dateiname vom Sommerfest am See 2025 final.mp4"_s);
        label.resize(120, 20);
        const QString shown = label.shownText();
        QVERIFY2(shown.contains(u'…'), qPrintable(shown));
        QVERIFY(shown.startsWith(start));
        QVERIFY(shown.endsWith(end));
        QVERIFY(label.minimumSizeHint().width() < 60);
        QCOMPARE(label.accessibleName(), label.text());
        QCOMPARE(label.toolTip(), label.text());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestFormatSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formatsection.moc"
