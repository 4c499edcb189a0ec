// SPDX-License-Identifier: MIT
#include "nubelo/RawServer.h"
#include "passport/testing/Emulator.h"
#include "support/PassportDirectory.h"
#include "support/Rows.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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

/// Has a terminal for its standard input, on which Ctrl-C means it.
class TerminalProcess : public QProcess
{
public:
    explicit TerminalProcess(int terminal) : m_terminal(terminal) {}
    tcflag_t echo() const
    {
        termios state{};
        tcgetattr(m_terminal, &state);
        return state.c_lflag & ECHO;
    }

protected:
    void setupChildProcess() override
    {
        setsid();
        ioctl(m_terminal, TIOCSCTTY, 0);
        dup2(m_terminal, STDIN_FILENO);
    }

private:
    const int m_terminal;
};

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
        for (int i = 0; i < 20; ++i) // more than the library takes at once
            emulator.http("POST", "/v1/user/login", QByteArray(64 * 1024, 'x'));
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

        faulty.writeSystemCfg({{"Default", QJsonObject{{"StartHub", true}}}});
        faulty.writePassportCfg({{"hub", QJsonObject{{"path", "hub/run.exe"}}},
                                 {"nubelo", QJsonObject{{"env", "beta"}, {"url", "http://x"}}}});
        for (const char *path : {"config/account.json", "openweburl/openweburl"})
            faulty.write(path, "{}");
        faulty.write("bad/config/SystemCfg.cfg", "{");
        faulty.write("marked/config/SystemCfg.cfg", "\xEF\xBB\xBF{\"a\":{}}");
        faulty.write("empty.json", "{}");
        faulty.write("unset.json", R"({"cloudEnvironment":"a","environments":{"a":{}}})");
    }

    void answers_data()
    {
        const auto row = columns<QStringList, QByteArray, int, QByteArray>("arguments", "input",
                                                                           "code", "shown");
        row("signed in", in(dir, "-v sign-in " + user), password, 0, R"("user":"ada@example.com")");
        row("with token", in(dir, "sign-in --show-token " + user), password, 0, "\"token\":\"");
        row("profile", in(dir, "profile " + user), password, 0, R"("nickName":"Ada")");
        row("new password", in(dir, "reset-password --from-emulator " + user), password, 0, "ada");
        row("captcha", in(dir, "exists --from-emulator " + user), {}, 0, R"("exists":true)");
        row("wrong password", in(dir, "sign-in " + user), "x\n", 1, R"("name":"pwdErr")");
        row("no password", in(dir, "sign-in " + user), {}, 2, "no password");
        row("mistyped option", {"status", "--jsno"}, {}, 2, R"(did you mean \"--json\"?)");
        row("mistyped command", {"web", "singin"}, {}, 2, R"(did you mean \"sign-in\"?)");
        row("half a command", {"emulator", "clock"}, {}, 2, "see passportctl help emulator clock");
        row("help", {"help", "web", "sign-in"}, {}, 0, "Usage: passportctl web sign-in [OPTIONS]");
        row("endless line", in(dir, "sign-in " + user), QByteArray(5000, 'x'), 2, "4096 bytes");
        const QString bad = dir.filePath("bad");
        row("bad file", {"config", "--config", bad + "/config/SystemCfg.cfg"}, {}, 4, "findings");
        row("no directory", {"sign-in", "--remember", user}, password, 2, "--passport-dir");
        row("error by number", {"errors", "0x5070003"}, {}, 0, R"("words":["authErr","pwdErr"])");
        row("unknown error", {"errors", "nope"}, {}, 2, "'passportctl errors' lists");
        row("refused fault", in(dir, "fault {\"kind\":\"none\"}"), {}, 1, "the emulator refuses: ");
        row("emulator's list", in(dir, "emulator sessions list"), {}, 0, R"("ok":true,"result":[)");
        row("emulator's refusal", in(dir, "emulator accounts delete nobody"), {}, 1,
            "there is no such account");
        row("emulator's change", in(dir, "emulator settings set {\"codeIntervalSeconds\":60}"), {},
            0, R"("codeIntervalSeconds":60)");

        for (const QString &line : findings().split('\n', Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(" | ");
            QStringList arguments = QStringList("doctor") + cells[1].split(' ', Qt::SkipEmptyParts);
            if (cells[1].isEmpty() || cells[1].startsWith("--passport-dir"))
                arguments += {"--cloud", emulator.baseUrl()};
            if (!cells[2].isEmpty()) {
                faulty.write(cells[0], '{' + cells[2].toUtf8() + '}');
                arguments += {"--config", faulty.filePath(cells[0])};
            }
            row(qPrintable(cells[0]), arguments, {}, cells[3].toInt(), cells[4].toUtf8());
        }

        // Each sees what the one before it has left.
        const QByteArray nobody = R"({"ok":true,"remembered":false})";
        const QByteArray ada = R"({"hasPassword":true,"name":"ada@example.com","ok":true,)";
        row("not remembered", in(dir, "account"), {}, 0, nobody);
        row("remembers", in(dir, "sign-in --remember " + user), password, 0,
            R"("remembered":true)");
        row("remembered", in(dir, "account"), {}, 0, ada);
        row("forgets", in(dir, "account --forget"), {}, 0, R"({"forgotten":false,"name":"")");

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
        QCOMPARE(json.out.count('\n'), 1);
        const QJsonDocument answer = QJsonDocument::fromJson(json.out);
        QCOMPARE(answer["ok"], QJsonValue(code == 0));
        const QJsonValue error = answer["error"];
        QVERIFY(code == 0 || (error["code"].toInt() && !error["name"].toString().isEmpty() &&
                              !error["message"].toString().isEmpty()));
        const QRegularExpression secret("correct horse|s-3cret|T-1|[0-9a-f]{32}");
        if (arguments.filter("--show-").isEmpty())
            QVERIFY(!secret.match(text.out + text.err + json.out + json.err).hasMatch());
        QCOMPARE(dir.read("target"), QByteArray("old content"));
    }

    void failsWhereNothingCanBeWritten()
    {
        QProcess process;
        process.setStandardOutputFile("/dev/full");
        for (const char *command : {"--help", "errors", "completion bash", "--json manual"}) {
            process.start(PASSPORTCTL, QString(command).split(' '));
            QVERIFY(process.waitForFinished() && process.exitCode() == 4);
            QCOMPARE(process.readAllStandardError().count("standard output: No space left"), 1);
        }
    }

    void showsWhatIsTypedAgainAfterCtrlC()
    {
#if defined(__SANITIZE_THREAD__)
        QSKIP("the thread sanitizer holds signals back while a program is in select()");
#endif
        const int keyboard = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(keyboard >= 0 && grantpt(keyboard) == 0 && unlockpt(keyboard) == 0);
        TerminalProcess process(open(ptsname(keyboard), O_RDWR | O_NOCTTY));
        process.start(PASSPORTCTL, in(dir, "sign-in " + user));
        QTRY_VERIFY(!process.echo());
        QCOMPARE(write(keyboard, "\3", 1), ssize_t(1));
        QVERIFY(process.waitForFinished() && process.exitStatus() == QProcess::CrashExit);
        QVERIFY(process.echo());
    }

    void speaksToTheEmulator()
    {
        QCOMPARE(passportctl(in(dir, "code-sign-in --from-emulator " + user)).exitCode, 0);
        const QByteArray inbox = passportctl(in(dir, "inbox")).out;
        QVERIFY2(inbox.contains(emulator.latestCode().toLatin1() + "  login  "), inbox);
        const QString fault = R"({"request":"ipCountry","kind":"delay","ms":20000})";
        dir.write("hasty", R"({"timeouts":{"totalMs":500}})");
        QCOMPARE(passportctl(in(dir, "fault", {fault})).exitCode, 0);
        const Run slow = passportctl(in(dir, "country --config " + dir.filePath("hasty")));
        QVERIFY2(slow.exitCode == 3 && slow.err.contains("NetErr"), slow.err);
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
    QString findings()
    {
        const QString certificates = QFINDTESTDATA("../nubelo/certificates");
        const QByteArray ok = R"({"status":"ok"})";
        late = std::make_unique<RawServer>(
            RawServer::answer(ok, 200, "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"));
        expired = std::make_unique<RawServer>(RawServer::answer(ok),
                                              RawServer::tls(certificates + "/expired.pem"));
        QString text = textOf(QFINDTESTDATA("findings.txt"));
        text.replace("DIR", faulty.path()).replace("LATE", late->url());
        text.replace("EXPIRED", expired->url()).replace("EMULATOR", emulator.baseUrl().chopped(3));
        return text.replace("AUTHORITY", certificates + "/authority.pem");
    }

    QStringList in(const PassportDirectory &place, const QString &command,
                   const QStringList &more = {}) const
    {
        return command.split(' ') + more +
               QStringList{"--passport-dir", place.path(), "--cloud", emulator.baseUrl()};
    }

    VelqorPassPort::Testing::Emulator emulator;
    const PassportDirectory dir;    // with the web tool for sign-in alone
    const PassportDirectory bundle; // with the one for other pages alone
    const PassportDirectory faulty; // with what a doctor is to find
    std::unique_ptr<RawServer> late;
    std::unique_ptr<RawServer> expired;
};

QTEST_GUILESS_MAIN(tst_Passportctl)
#include "tst_passportctl.moc"
