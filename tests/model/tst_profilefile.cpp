#include "TestEnvironment.h"

#include "model/Paths.h"
#include "model/Profile.h"
#include "model/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const char *const validObject = R"({"caption": "Hallo", "channels": ["x", "instagram"],
 "id": "0E3B8F2A-1C4D-4E5F-8A9B-0C1D2E3F4A5B", "location": "Wien", "music": "own",
 "musicVolume": 55.5, "name": "Café Nord", "originalVolume": 0, "postType": "story",
 "profileKey": "PK-1", "ratio": "4:5"})";

QByteArray withMember(const char *member, const QJsonValue &value)
{
    QJsonObject o = QJsonDocument::fromJson(validObject).object();
    if (value.isUndefined())
        o.remove(QLatin1StringView(member));
    else
        o.insert(QLatin1StringView(member), value);
    return QJsonDocument(QJsonArray{o}).toJson();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::resetUserState(); }

    void encodesExactBytes();
    void roundTrip();
    void presetWordsAreOptional();
    void decodeIsStrict_data();
    void decodeIsStrict();
    void identifierForms_data();
    void identifierForms();
    void readFallsBackToNothing_data();
    void readFallsBackToNothing();
    void unreadableFileIsSetAsideBeforeTheFirstWrite();
    void setAsideCopiesAreNumbered();
    void readableOrEmptyFilesAreNotSetAside_data();
    void readableOrEmptyFilesAreNotSetAside();
    void fileIsPrivateToTheUser();
    void foldersAreCreatedOnEveryRead();
};

void TestProfileFile::encodesExactBytes()
{
    Profile p;
    p.id = QUuid(u"0e3b8f2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b"_s);
    p.name = u"Café Nord"_s;
    p.channels = {Channel::instagram, Channel::x};
    p.caption = u"Zeile 1\n„Zitat“ 🎬"_s;
    p.location = u""_s;
    p.postType = PostType::job;
    p.ratio = Ratio::wide;
    p.music = MusicMode::none;
    p.musicVolume = 80;
    p.originalVolume = 12.5;
    p.profileKey = u"KEY"_s;

    const QByteArray expected = "[\n"
                                "    {\n"
                                "        \"caption\": \"Zeile 1\\n„Zitat“ 🎬\",\n"
                                "        \"channels\": [\n"
                                "            \"instagram\",\n"
                                "            \"x\"\n"
                                "        ],\n"
                                "        \"id\": \"0E3B8F2A-1C4D-4E5F-8A9B-0C1D2E3F4A5B\",\n"
                                "        \"location\": \"\",\n"
                                "        \"music\": \"none\",\n"
                                "        \"musicVolume\": 80,\n"
                                "        \"name\": \"Café Nord\",\n"
                                "        \"originalVolume\": 12.5,\n"
                                "        \"postType\": \"job\",\n"
                                "        \"profileKey\": \"KEY\",\n"
                                "        \"ratio\": \"16:9\"\n"
                                "    }\n"
                                "]\n";
    QCOMPARE(encodeProfiles({p}), expected);
}

void TestProfileFile::roundTrip()
{
    const auto decoded = decodeProfiles(QByteArray("[") + validObject + "]");
    QVERIFY(decoded);
    QCOMPARE(decoded->size(), 1);
    const Profile &p = decoded->first();
    QCOMPARE(p.name, u"Café Nord"_s);
    // The order found in the file is kept.
    QCOMPARE(p.channels, (QList<Channel>{Channel::x, Channel::instagram}));
    QCOMPARE(p.postType, PostType::story);
    QCOMPARE(p.ratio, Ratio::feed);
    QCOMPARE(p.music, MusicMode::own);
    QCOMPARE(p.musicVolume, 55.5);
    QCOMPARE(p.originalVolume, 0.0);
    QCOMPARE(p.profileKey, u"PK-1"_s);
    QCOMPARE(decodeProfiles(encodeProfiles(*decoded)), decoded);
    QCOMPARE(decodeProfiles(encodeProfiles(Profile::starter())), std::optional(Profile::starter()));
}

// A customer's first comment and options are new members: a file without them (as an older version
// wrote it) reads with none and is written back byte for byte; with them, every older member is
// still written, so an older version reads the customer (it skips members it does not know).
void TestProfileFile::presetWordsAreOptional()
{
    const QByteArray older = QByteArray("[") + validObject + "]";
    const auto plain = decodeProfiles(older);
    QVERIFY(plain);
    QVERIFY(plain->first().firstComment.isEmpty());
    QVERIFY(plain->first().options.isDefault());
    QCOMPARE(decodeProfiles(encodeProfiles(*plain)), plain);
    QVERIFY(!encodeProfiles(*plain).contains("firstComment"));
    QVERIFY(!encodeProfiles(*plain).contains("options"));

    Profile p = plain->first();
    p.firstComment = u"#cafenord #frühstück"_s;
    p.options.youtubeVisibility = PostOptions::YouTubeVisibility::unlisted;
    p.options.tiktokCommentsOff = true;
    const QByteArray written = encodeProfiles({p});
    const QJsonObject object = QJsonDocument::fromJson(written).array().first().toObject();
    for (const QString &member : QJsonDocument::fromJson(older).array().first().toObject().keys())
        QVERIFY2(object.contains(member), qPrintable(member));
    QCOMPARE(object[u"firstComment"_s].toString(), p.firstComment);
    QCOMPARE(object[u"options"_s][u"youtube"_s][u"visibility"_s].toString(), u"unlisted"_s);
    const auto back = decodeProfiles(written);
    QVERIFY(back);
    QCOMPARE(back->first(), p);
}

void TestProfileFile::decodeIsStrict_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count"); // -1: unreadable

    QTest::newRow("valid") << QByteArray("[") + validObject + "]" << 1;
    QTest::newRow("extra member ignored") << withMember("color", u"red"_s) << 1;
    QTest::newRow("empty array") << QByteArray("[]") << 0;
    QTest::newRow("no channels is fine") << withMember("channels", QJsonArray()) << 1;
    for (const char *member : {"id", "name", "channels", "caption", "location", "postType", "ratio", "music",
                               "musicVolume", "originalVolume", "profileKey"}) {
        QTest::addRow("missing %s", member) << withMember(member, QJsonValue::Undefined) << -1;
    }
    QTest::newRow("name is a number") << withMember("name", 3) << -1;
    QTest::newRow("first comment is a number") << withMember("firstComment", 3) << -1;
    QTest::newRow("options is a string") << withMember("options", u"public"_s) << -1;
    QTest::newRow("an option unknown to this version") << withMember("options", QJsonObject{{u"mastodon"_s, 1}})
                                                        << 1;
    QTest::newRow("caption is null") << withMember("caption", QJsonValue::Null) << -1;
    QTest::newRow("volume is a string") << withMember("musicVolume", u"80"_s) << -1;
    QTest::newRow("channels is a string") << withMember("channels", u"x"_s) << -1;
    QTest::newRow("unknown channel") << withMember("channels", QJsonArray{u"x"_s, u"myspace"_s}) << -1;
    QTest::newRow("channel by service name") << withMember("channels", QJsonArray{u"twitter"_s}) << -1;
    QTest::newRow("channel not a string") << withMember("channels", QJsonArray{1}) << -1;
    QTest::newRow("unknown post type") << withMember("postType", u"Reel"_s) << -1;
    QTest::newRow("unknown ratio") << withMember("ratio", u"3:4"_s) << -1;
    QTest::newRow("unknown music") << withMember("music", u"loud"_s) << -1;
    QTest::newRow("id with braces") << withMember("id", u"{0E3B8F2A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}"_s) << -1;
    QTest::newRow("id is a number") << withMember("id", 7) << -1;
    QTest::newRow("one bad among good")
        << QByteArray("[") + validObject + "," + withMember("ratio", u"2:1"_s).mid(1) << -1;
    QTest::newRow("object root") << QByteArray(validObject) << -1;
    QTest::newRow("element not an object") << QByteArray("[1]") << -1;
    QTest::newRow("truncated") << (QByteArray("[") + validObject).left(120) << -1;
    QTest::newRow("empty bytes") << QByteArray() << -1;
    QTest::newRow("not utf-8") << QByteArray("[") + QByteArray(validObject).replace("Café", "Caf\xe9") + "]"
                               << -1;
    QTest::newRow("utf-16") << QByteArray::fromRawData(reinterpret_cast<const char *>(u"[]"), 4) << -1;
}

void TestProfileFile::decodeIsStrict()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    const auto decoded = decodeProfiles(bytes);
    QCOMPARE(decoded.has_value(), count >= 0);
    if (decoded)
        QCOMPARE(decoded->size(), count);
}

void TestProfileFile::identifierForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("upper") << u"0E3B8F2A-1C4D-4E5F-8A9B-0C1D2E3F4A5B"_s << true;
    QTest::newRow("lower") << u"0e3b8f2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b"_s << true;
    QTest::newRow("braces") << u"{0E3B8F2A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}"_s << false;
    QTest::newRow("no hyphens") << u"0E3B8F2A1C4D4E5F8A9B0C1D2E3F4A5B"_s << false;
    QTest::newRow("hyphen moved") << u"0E3B8F2A1-C4D-4E5F-8A9B-0C1D2E3F4A5B"_s << false;
    QTest::newRow("not hex") << u"0E3B8F2A-1C4D-4E5F-8A9B-0C1D2E3F4A5G"_s << false;
    QTest::newRow("short") << u"0E3B8F2A-1C4D-4E5F-8A9B-0C1D2E3F4A5"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestProfileFile::identifierForms()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto id = identifierFromText(text);
    QCOMPARE(id.has_value(), valid);
    if (id)
        QCOMPARE(identifierText(*id), text.toUpper());
}

void TestProfileFile::readFallsBackToNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("empty array") << QByteArray("[ ]\n") << true;
    QTest::newRow("bad ratio") << withMember("ratio", u"5:4"_s) << true;
}

void TestProfileFile::readFallsBackToNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    if (exists)
        writeBytes(ProfileFile::path(), bytes);
    ProfileFile file;
    QCOMPARE(file.read(), std::nullopt);
}

void TestProfileFile::unreadableFileIsSetAsideBeforeTheFirstWrite()
{
    const QByteArray handEdited = withMember("ratio", u"5:4"_s);
    writeBytes(ProfileFile::path(), handEdited);

    ProfileFile file;
    QCOMPARE(file.read(), std::nullopt);
    // Reading alone changes nothing on disk.
    QCOMPARE(fileBytes(ProfileFile::path()), handEdited);
    QVERIFY(!QFile::exists(ProfileFile::path() + u".unlesbar"_s));

    QVERIFY(file.write(Profile::starter()));
    QCOMPARE(fileBytes(ProfileFile::path() + u".unlesbar"_s), handEdited);
    QCOMPARE(decodeProfiles(fileBytes(ProfileFile::path())), std::optional(Profile::starter()));

    // Only the unreadable original is kept; later writes just replace the file.
    QList<Profile> two = Profile::starter();
    two.append(two.first());
    two.last().id = QUuid::createUuid();
    QVERIFY(file.write(two));
    QCOMPARE(fileBytes(ProfileFile::path() + u".unlesbar"_s), handEdited);
    QVERIFY(!QFile::exists(ProfileFile::path() + u".unlesbar.2"_s));
    QCOMPARE(decodeProfiles(fileBytes(ProfileFile::path()))->size(), 2);
}

void TestProfileFile::setAsideCopiesAreNumbered()
{
    writeBytes(ProfileFile::path() + u".unlesbar"_s, "first");
    writeBytes(ProfileFile::path() + u".unlesbar.2"_s, "second");
    writeBytes(ProfileFile::path(), "{ not json");
    ProfileFile file;
    QCOMPARE(file.read(), std::nullopt);
    QVERIFY(file.write(Profile::starter()));
    QCOMPARE(fileBytes(ProfileFile::path() + u".unlesbar"_s), QByteArray("first"));
    QCOMPARE(fileBytes(ProfileFile::path() + u".unlesbar.2"_s), QByteArray("second"));
    QCOMPARE(fileBytes(ProfileFile::path() + u".unlesbar.3"_s), QByteArray("{ not json"));
}

void TestProfileFile::readableOrEmptyFilesAreNotSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("valid") << QByteArray("[") + validObject + "]";
    QTest::newRow("empty array") << QByteArray("[]");
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("only white space") << QByteArray(" \n");
}

void TestProfileFile::readableOrEmptyFilesAreNotSetAside()
{
    QFETCH(QByteArray, bytes);
    writeBytes(ProfileFile::path(), bytes);
    ProfileFile file;
    (void)file.read();
    QVERIFY(file.write(Profile::starter()));
    QVERIFY(!QFile::exists(ProfileFile::path() + u".unlesbar"_s));
}

void TestProfileFile::fileIsPrivateToTheUser()
{
    // Also when an older file was readable by everyone.
    writeBytes(ProfileFile::path(), "[]");
    QFile::setPermissions(ProfileFile::path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ProfileFile file;
    QVERIFY(file.write(Profile::starter()));
    const auto permissions = QFile::permissions(ProfileFile::path());
    QVERIFY(permissions & QFileDevice::ReadOwner);
    QVERIFY(permissions & QFileDevice::WriteOwner);
    QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
}

void TestProfileFile::foldersAreCreatedOnEveryRead()
{
    const QString support = Paths::support();
    QVERIFY(support.endsWith(u"/Lumen Publish"_s));
    QVERIFY(QDir(support).removeRecursively());
    QVERIFY(!QDir(support).exists());
    QCOMPARE(Paths::support(), support);
    QVERIFY(QDir(support).exists());
    QVERIFY(QDir(support).removeRecursively());
    QCOMPARE(Paths::exports(), support + u"/Exporte"_s);
    QVERIFY(QDir(support + u"/Exporte"_s).exists());
}

LUMEN_TEST_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
