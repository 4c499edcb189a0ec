#include "passport/testing/Emulator.h"
#include "support/PassportDirectory.h"
#include "support/Rows.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run passportctl(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(PASSPORTCTL, arguments);
    process.write(input);
    process.closeWriteChannel();
    const bool ended =
        process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

const QString user = "ada@example.com";
const QByteArray password = "correct horse 1\n";

} // namespace

/// The command line as scripts see it: exit codes, JSON, and no secret where none was asked for.
class tst_Passportctl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // What a proxy is asked with is not shown; the emulator needs none.
        qputenv("https_proxy", "http://zoe:s-3cret@127.0.0.1:1");
        QVERIFY(emulator.start() && emulator.setSettings({{"codeIntervalSeconds", 0}}));
        for (const auto &[place, path] :
             {std::pair(&dir, "openweburl/openweburl"),
              std::pair(&bundle, "openweburl/openweburl.app/Contents/MacOS/openweburl")}) {
            place->writeSystemCfg({{"Default", QJsonObject()}});
            place->writePassportCfg({{"hub", QJsonObject()}});
            place->write(path, "#!/bin/sh\nprintf %s \"${2:+$2$4}\""); // reports its text
            QFile::setPermissions(place->filePath(path), QFile::ReadOwner | QFile::ExeOwner);
        }
        dir.write("bad/config/SystemCfg.cfg", "{");
        dir.write("target", "old content");
    }

    void answers_data()
    {
        const auto row = columns<QStringList, QByteArray, int, QByteArray>("arguments", "input",
                                                                           "code", "shown");
        row("signed in", in(dir, "-v sign-in " + user), password, 0, R"("user":"ada@example.com")");
        row("with token", in(dir, "sign-in --show-token " + user), password, 0, "\"token\":\"");
        row("profile", in(dir, "profile " + user), password, 0, R"("nickName":"Ada")");
        row("doctor", in(dir, "doctor"), {}, 0, R"("service":"passport-emulator")");
        row("new password", in(dir, "reset-password --from-emulator " + user), password, 0, "ada");
        row("captcha", in(dir, "exists --from-emulator " + user), {}, 0, R"("exists":true)");
        row("wrong password", in(dir, "sign-in " + user), "x\n", 1, R"("message":"pwdErr")");
        row("no password", in(dir, "sign-in " + user), {}, 2, "no password");
        row("unknown option", {"status", "--nonsense"}, {}, 2, {});
        row("nothing listens", {"status", "--cloud", "http://127.0.0.1:1"}, {}, 3,
            "nothing listens");
        const QString bad = dir.filePath("bad");
        row("bad file", {"config", "--config", bad + "/config/SystemCfg.cfg"}, {}, 4, "DataError");
        row("no directory", {"sign-in", "--remember", user}, password, 4, "--passport-dir");
        row("bad directory", {"account", "--passport-dir", bad}, {}, 4, "SystemCfg.cfg: no file");
        row("error by number", {"errors", "0x5070003"}, {}, 0, R"("words":["authErr","pwdErr"])");
        row("unknown error", {"errors", "nope"}, {}, 2, "'passportctl errors' lists");
        row("refused fault", in(dir, "fault {\"kind\":\"none\"}"), {}, 1,
            "no passport-emulator took it");
        row("emulator's list", in(dir, "emulator sessions list"), {}, 0, R"("ok":true,"result":[)");
        row("emulator's refusal", in(dir, "emulator accounts delete nobody"), {}, 1,
            "there is no account");
        row("emulator's change", in(dir, "emulator settings set {\"codeIntervalSeconds\":60}"), {},
            0, R"("codeIntervalSeconds":60)");

        // Each sees what the one before it has left.
        const QByteArray nobody = R"({"ok":true,"remembered":false})";
        const QByteArray ada = R"({"hasPassword":true,"name":"ada@example.com","ok":true,)";
        row("not remembered", in(dir, "account"), {}, 0, nobody);
        row("remembers", in(dir, "sign-in --remember " + user), password, 0,
            R"("remembered":true)");
        row("remembered", in(dir, "account"), {}, 0, ada);
        row("forgets", in(dir, "account --forget"), {}, 0, nobody);

        const QString token = "openLoginURL_token_startT-1openLoginURL_token_end";
        const QString details = "userLoadSuccess start: zoe s-3cret 86 end";
        const QString saved = "supplyResult success!";
        row("page: sign-in", in(dir, "web sign-in --text", {token}), {}, 0,
            R"j([{"signal":"tokenReceived","token":"(not shown)"},{"signal":"webpageClosed"}])j");
        row("page: forgotten", in(bundle, "web forgotten --show-secrets --text", {details}), {}, 0,
            "s-3cret");
        row("page: more", in(bundle, "web add-info --text", {saved, user}), password, 0,
            "supplySuccess");
        row("page: closed", in(dir, "web sign-in"), {}, 1, "closed without a sign-in");
        row("page: no address", in(bundle, "web open page.html"), {}, 2, "file address");
        row("page: no program", in(dir, "web sign-up"), {}, 4, "the web tool is missing");

        const QStringList target{"-o", dir.filePath("target")};
        row("nothing to protect", QStringList("protect") + target, {}, 2, "nothing to protect");
        const auto refuse = [&](const char *tag, const QByteArray &text) {
            row(tag, QStringList("unprotect") + target, text, 4, "not protected text");
        };
        refuse("half a block", "AAAA");
        refuse("other characters", "AAAAAAAAAAA-_AAAAAAAAAAA");
        refuse("no padding", "AAAAAAAAAAAAAAAAAAAAAA");
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QByteArray, shown);
        const Run text = passportctl(arguments, input);
        QVERIFY2(text.exitCode == code, text.err);
        QCOMPARE(text.err.isEmpty(), code == 0);
        const Run json = passportctl(QStringList("--json") + arguments, input);
        QCOMPARE(json.exitCode, code);
        QVERIFY2(json.out.contains(shown), json.out);
        QCOMPARE(json.out.count('\n'), shown.isEmpty() ? 0 : 1);
        const QJsonValue ok = QJsonDocument::fromJson(json.out)["ok"];
        QVERIFY(shown.isEmpty() || ok == QJsonValue(code == 0));
        const QRegularExpression secret("correct horse|s-3cret|T-1|[0-9a-f]{32}");
        if (arguments.filter("--show-").isEmpty())
            QVERIFY(!secret.match(text.out + text.err + json.out + json.err).hasMatch());
        QCOMPARE(dir.read("target"), QByteArray("old content"));
    }

    void speaksToTheEmulator()
    {
        QCOMPARE(passportctl(in(dir, "code-sign-in --from-emulator " + user)).exitCode, 0);
        const QByteArray inbox = passportctl(in(dir, "inbox")).out;
        QVERIFY2(inbox.contains(emulator.latestCode().toLatin1() + "  login  "), inbox);
        const QString fault = R"({"request":"ipCountry","kind":"delay","ms":20000})";
        dir.write("hasty", R"({"timeouts":{"totalMs":500}})");
        QCOMPARE(passportctl(in(dir, "fault", {fault})).exitCode, 0);
        const Run late = passportctl(in(dir, "country --config " + dir.filePath("hasty")));
        QVERIFY2(late.exitCode == 3 && late.err.contains("NetErr"), late.err);
    }

    void protectsAnyLength_data()
    {
        const auto row = columns<int, int>("size", "ownZeros");
        constexpr int piece = 48 * 128 * 1024;
        row("short", 15, 0);
        row("a block of zeros", 32, 16);
        row("piece", piece, 0);
        row("pieces", 2 * piece + 1, 0);
    }

    void protectsAnyLength()
    {
        QFETCH(int, size);
        QFETCH(int, ownZeros);
        QByteArray bytes(size, 'x');
        for (int i = 0; i < size - 1; ++i)
            bytes[i] = static_cast<char>(i % 5); // zero at the end of a whole piece
        std::fill(bytes.end() - ownZeros, bytes.end(), '\0');
        QCOMPARE(passportctl({"protect", "-o", dir.filePath("protected")}, bytes).exitCode, 0);
        const QByteArray text = dir.read("protected");
        QVERIFY(passportctl({"protect"}, bytes).out == text + '\n');
        const int padding = (16 - size % 16) % 16;
        bytes += QByteArray(padding, '\0');
        const QString plain = dir.filePath("plain");
        QCOMPARE(passportctl({"unprotect", dir.filePath("protected"), "-o", plain}).exitCode, 0);
        QVERIFY(dir.read("plain") == bytes);
        constexpr auto others = QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(!(QFile::permissions(plain) & others));
        bytes.chop(qMin(15, ownZeros + padding));
        QVERIFY(passportctl({"unprotect", "--strip"}, text + '\n').out == bytes);
    }

private:
    QStringList in(const PassportDirectory &place, const QString &command,
                   const QStringList &more = {}) const
    {
        return command.split(' ') + more +
               QStringList{"--passport-dir", place.path(), "--cloud", emulator.baseUrl()};
    }

    VelqorPassPort::Testing::Emulator emulator;
    const PassportDirectory dir;    // with the web tool for sign-in alone
    const PassportDirectory bundle; // with the one for other pages alone
};

QTEST_GUILESS_MAIN(tst_Passportctl)
#include "tst_passportctl.moc"
