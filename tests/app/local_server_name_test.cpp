/*
 * Checks where the local server's name is placed: ProvideRuntimeFolder has to leave
 * XDG_RUNTIME_DIR naming a private folder, and LocalServerName has to build its path there or give
 * nothing. Each test sets the environment through EnvironmentScope, calls ProvideRuntimeFolder,
 * and then asks for a name. Folders and modes are made in temporary directories, so the user's
 * real session folder is not touched.
 */
#include "app/local_server_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QTest>

#include "support/temp_dir.h"

using namespace quorvel;
using quorvel::testing::TempDir;

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the guard's life, or removes it when value is null.
class EnvironmentScope {
public:
    // The old state is taken in the initialisers, before the body changes it. Whether the variable
    // was set is kept apart from its value, since qgetenv gives an empty array for an unset
    // variable and for an empty one alike.
    EnvironmentScope(const char* name, const char* value)
        : m_name(name), m_bHad(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value != nullptr)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Also undoes what the tested code wrote meanwhile, such as the XDG_RUNTIME_DIR set by
    // ProvideRuntimeFolder.
    ~EnvironmentScope() {
        if (m_bHad)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    // Just the pointer is kept, so the name must outlive the guard; string literals do.
    const char* m_name;
    bool m_bHad;
    QByteArray m_old;
};

// lstat reports a link itself and not its target. The mask drops the file type bits, and a failure
// gives 0, which can't equal the expected 0700.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

class LocalServerNameTest : public QObject {
    Q_OBJECT

private slots:
    void outsideASessionAPrivateFolderIsMade();
    void aFolderOthersMayUseIsRefused();
    void theSessionsFolderIsUsedWhenPrivate();
};

void LocalServerNameTest::outsideASessionAPrivateFolderIsMade() {
    TempDir temp;
    const EnvironmentScope tmpdir("TMPDIR", temp.path().c_str());
    const EnvironmentScope runtime("XDG_RUNTIME_DIR", nullptr);
    const fs::path own = temp / ("quorvel-" + std::to_string(geteuid()));
    // The umask takes no right from the folder.
    const mode_t oldMask = umask(0277);
    // Under this umask a folder created with 0700 comes out as 0700 & ~0277 = 0500, so the 0700
    // checked below needs the mode set after creation.
    ProvideRuntimeFolder();
    umask(oldMask);
    QVERIFY(fs::is_directory(own));
    QCOMPARE(ModeOf(own), mode_t{0700});
    QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QByteArray(own.c_str()));
    QCOMPARE(LocalServerName(QStringLiteral("leaf")),
             std::optional(QString::fromStdString((own / "leaf").string())));

    // Made by an earlier run, it is taken as it is.
    qunsetenv("XDG_RUNTIME_DIR");
    ProvideRuntimeFolder();
    QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QByteArray(own.c_str()));
}

void LocalServerNameTest::aFolderOthersMayUseIsRefused() {
    struct Case {
        const char* what;
        // Receives the path ProvideRuntimeFolder will try, where nothing exists yet, and an
        // existing private folder that the link case points to.
        std::function<void(const fs::path& own, const fs::path& other)> make;
    };
    const std::vector<Case> cases = {
        {"open to others",
         [](const fs::path& own, const fs::path&) {
             fs::create_directory(own);
             fs::permissions(own, fs::perms{0755});
         }},
        {"open to the group",
         [](const fs::path& own, const fs::path&) {
             fs::create_directory(own);
             fs::permissions(own, fs::perms{0770});
         }},
        {"a link to a private folder",
         [](const fs::path& own, const fs::path& other) {
             fs::create_directory_symlink(other, own);
         }},
        {"a file", [](const fs::path& own, const fs::path&) { testing::WriteBytes(own, {}); }},
    };
    // Runs one case in a fresh temporary folder. A failing QVERIFY2 returns from the lambda alone,
    // so the remaining cases still run.
    auto refused = [](const char* what,
                      const std::function<void(const fs::path&, const fs::path&)>& make) {
        TempDir temp;
        const EnvironmentScope tmpdir("TMPDIR", temp.path().c_str());
        const EnvironmentScope runtime("XDG_RUNTIME_DIR", nullptr);
        const fs::path own = temp / ("quorvel-" + std::to_string(geteuid()));
        fs::create_directory(temp / "other");
        // Private itself, so the link case must be refused for being a link and not for its
        // target's mode.
        fs::permissions(temp / "other", fs::perms{0700});
        make(own, temp / "other");
        ProvideRuntimeFolder();
        QVERIFY2(!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), what);
        QVERIFY2(!LocalServerName(QStringLiteral("leaf")), what);
    };
    for (const Case& c : cases) refused(c.what, c.make);
    // Only the superuser can give a folder to another user.
    if (geteuid() == 0)
        refused("another user's", [](const fs::path& own, const fs::path&) {
            fs::create_directory(own);
            // With the mode at 0700, the owner is the one thing left to object to.
            fs::permissions(own, fs::perms{0700});
            QCOMPARE(chown(own.c_str(), 65534, 65534), 0);
        });
}

void LocalServerNameTest::theSessionsFolderIsUsedWhenPrivate() {
    TempDir session;
    const EnvironmentScope runtime("XDG_RUNTIME_DIR", session.path().c_str());
    fs::permissions(session.path(), fs::perms{0700});
    ProvideRuntimeFolder();
    QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QByteArray(session.path().c_str()));
    QCOMPARE(LocalServerName(QStringLiteral("leaf")),
             std::optional(QString::fromStdString((session / "leaf").string())));
    // The variable still names this folder, so the refusal has to come from looking at its mode
    // again when the name is asked for.
    fs::permissions(session.path(), fs::perms{0755});
    QVERIFY(!LocalServerName(QStringLiteral("leaf")));
}

QTEST_GUILESS_MAIN(LocalServerNameTest)
#include "local_server_name_test.moc"
