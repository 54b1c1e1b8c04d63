// The networks' options in the composer, over the real store: which rows show for which networks,
// post type and media; each control changes the store's options, by mouse or keyboard; a customer's
// preset brings its options along.
#include "SectionFixture.h"

#include "app/AheadExport.h"
#include "ui/composer/OptionsSection.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

enum class Media { none, picture, video };

MediaItem medium(Media kind)
{
    MediaItem item;
    item.url =
        QUrl::fromLocalFile(kind == Media::video ? u"/tmp/optionen-clip.mp4"_s : u"/tmp/optionen-foto.jpg"_s);
    item.kind = kind == Media::video ? MediaItem::Kind::video : MediaItem::Kind::image;
    item.size = QSizeF(1080, 1350);
    item.duration = kind == Media::video ? 12 : 0;
    return item;
}

} // namespace

class TestOptionsSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SectionFixture> f;
    std::unique_ptr<QWidget> column;
    OptionsSection *section = nullptr;

    void compose(const QList<Channel> &channels, PostType type, Media media)
    {
        f->store->setChannels(ChannelSet(channels.cbegin(), channels.cend()));
        f->store->setPostType(type);
        if (media != Media::none)
            f->store->setMedia(medium(media));
    }

    bool rowShown(Channel channel) const { return section->row(channel)->isVisibleTo(section); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SectionFixture>();
        f->store->aheadExport().setEnabled(false);
        column = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(column.get());
        section = new OptionsSection(*f->store);
        layout->addWidget(section);
        layout->addStretch();
        column->resize(520, 300);
        column->show();
        QVERIFY(QTest::qWaitForWindowExposed(column.get()));
    }

    void cleanup()
    {
        column.reset();
        f.reset();
    }

    // A row per chosen network that has options for this post; the section hides when none has.
    void rowsFollowThePost_data()
    {
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<PostType>("type");
        QTest::addColumn<Media>("media");
        QTest::addColumn<bool>("youtube");
        QTest::addColumn<bool>("tiktok");
        QTest::addColumn<bool>("tiktokVisibility");
        QTest::addColumn<bool>("instagram");

        const QList<Channel> three{Channel::instagram, Channel::tiktok, Channel::youtube};
        QTest::newRow("instagram post") << QList{Channel::instagram} << PostType::post << Media::picture
                                        << false << false << false << false;
        QTest::newRow("instagram reel")
            << QList{Channel::instagram} << PostType::reel << Media::video << false << false << false << true;
        QTest::newRow("youtube video")
            << QList{Channel::youtube} << PostType::post << Media::video << true << false << false << false;
        QTest::newRow("tiktok photos")
            << QList{Channel::tiktok} << PostType::post << Media::picture << false << true << true << false;
        QTest::newRow("tiktok video")
            << QList{Channel::tiktok} << PostType::post << Media::video << false << true << false << false;
        QTest::newRow("tiktok, no media yet")
            << QList{Channel::tiktok} << PostType::post << Media::none << false << true << false << false;
        QTest::newRow("three, reel") << three << PostType::reel << Media::video << true << true << false
                                     << true;
        QTest::newRow("three, photo post")
            << three << PostType::post << Media::picture << true << true << true << false;
        // Neither TikTok nor YouTube takes a story, and Instagram's story is no reel.
        QTest::newRow("three, story")
            << three << PostType::story << Media::video << false << false << false << false;
        QTest::newRow("no network with options") << QList{Channel::x, Channel::linkedin} << PostType::post
                                                 << Media::picture << false << false << false << false;
    }

    void rowsFollowThePost()
    {
        QFETCH(QList<Channel>, channels);
        QFETCH(PostType, type);
        QFETCH(Media, media);
        QFETCH(bool, youtube);
        QFETCH(bool, tiktok);
        QFETCH(bool, tiktokVisibility);
        QFETCH(bool, instagram);

        compose(channels, type, media);
        QCOMPARE(section->isVisible(), youtube || tiktok || instagram);
        QCOMPARE(rowShown(Channel::youtube), youtube);
        QCOMPARE(rowShown(Channel::tiktok), tiktok);
        QCOMPARE(rowShown(Channel::instagram), instagram);
        if (tiktok)
            QCOMPARE(section->tiktokVisibilityGroup()->isVisibleTo(section), tiktokVisibility);
        QVERIFY(!section->row(Channel::x));
    }

    // Every control writes its own field and leaves the others as they were.
    void controlsWriteTheOptions()
    {
        compose({Channel::instagram, Channel::tiktok, Channel::youtube}, PostType::post, Media::picture);
        PostOptions expected;
        QCOMPARE(f->store->postOptions(), expected);

        // By keyboard: the arrows move a focused combo box through its choices.
        section->youtubeVisibility()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(section->youtubeVisibility(), Qt::Key_Down);
        expected.youtubeVisibility = PostOptions::YouTubeVisibility::unlisted;
        QCOMPARE(f->store->postOptions(), expected);
        QCOMPARE(section->youtubeVisibility()->currentText(), u"Nicht gelistet"_s);
        QTest::keyClick(section->madeForKids(), Qt::Key_Space);
        expected.madeForKids = true;
        QCOMPARE(f->store->postOptions(), expected);

        QTest::mouseClick(section->tiktokCommentsOff(), Qt::LeftButton);
        expected.tiktokCommentsOff = true;
        QCOMPARE(f->store->postOptions(), expected);
        section->tiktokVisibility()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(section->tiktokVisibility(), Qt::Key_End);
        expected.tiktokVisibility = PostOptions::TikTokVisibility::privately;
        QCOMPARE(f->store->postOptions(), expected);

        f->store->setPostType(PostType::reel);
        f->store->setMedia(medium(Media::video));
        QVERIFY(section->reelInFeed()->isChecked()); // a reel shows in the feed unless told otherwise
        QTest::keyClick(section->reelInFeed(), Qt::Key_Space);
        expected.reelInFeed = false;
        QCOMPARE(f->store->postOptions(), expected);
    }

    // Tab goes through the controls in the order they are shown, the networks' order.
    void tabVisitsTheControlsInOrder()
    {
        compose({Channel::instagram, Channel::tiktok, Channel::youtube}, PostType::post, Media::picture);
        const QList<QWidget *> order{section->tiktokVisibility(), section->tiktokCommentsOff(),
                                     section->youtubeVisibility(), section->madeForKids()};
        order.first()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(order.first()->hasFocus());
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(order.at(i)->hasFocus(), qPrintable(order.at(i)->accessibleName()));
        }
        for (QWidget *control : order)
            QVERIFY(!control->accessibleName().isEmpty());
        QCOMPARE(section->madeForKids()->accessibleName(), u"YouTube: Für Kinder gemacht"_s);
    }

    // The options changed elsewhere (a draft, a reused post) show in the controls.
    void storeChangesShow()
    {
        compose({Channel::tiktok, Channel::youtube}, PostType::post, Media::picture);
        PostOptions options;
        options.youtubeVisibility = PostOptions::YouTubeVisibility::privately;
        options.tiktokVisibility = PostOptions::TikTokVisibility::friends;
        options.tiktokCommentsOff = true;
        f->store->setPostOptions(options);
        QCOMPARE(section->youtubeVisibility()->currentText(), u"Privat"_s);
        QCOMPARE(section->tiktokVisibility()->currentText(), u"Freunde"_s);
        QVERIFY(section->tiktokCommentsOff()->isChecked());
        QVERIFY(!section->madeForKids()->isChecked());
        f->store->setPostOptions(PostOptions{});
        QCOMPARE(section->youtubeVisibility()->currentText(), u"Öffentlich"_s);
        QVERIFY(!section->tiktokCommentsOff()->isChecked());
    }

    // Choosing a customer brings the networks and the options of the customer's preset.
    void presetOptionsComeWithTheCustomer()
    {
        f->store->setMedia(medium(Media::video));
        Profile preset;
        preset.id = QUuid::createUuid();
        preset.name = u"Kletterhalle Ost"_s;
        preset.channels = {Channel::tiktok, Channel::youtube};
        preset.options.youtubeVisibility = PostOptions::YouTubeVisibility::unlisted;
        preset.options.madeForKids = true;
        preset.options.tiktokCommentsOff = true;
        QList<Profile> profiles = f->store->profiles();
        profiles.append(preset);
        f->store->setProfiles(profiles);
        QCOMPARE(section->youtubeVisibility()->currentText(), u"Öffentlich"_s);

        f->store->select(preset.id);
        QVERIFY(section->isVisible());
        QVERIFY(rowShown(Channel::youtube));
        QVERIFY(rowShown(Channel::tiktok));
        QVERIFY(!rowShown(Channel::instagram));
        QCOMPARE(section->youtubeVisibility()->currentText(), u"Nicht gelistet"_s);
        QVERIFY(section->madeForKids()->isChecked());
        QVERIFY(section->tiktokCommentsOff()->isChecked());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestOptionsSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_optionssection.moc"
