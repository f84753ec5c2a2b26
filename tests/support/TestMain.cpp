#include "TestMain.h"
#include "TempSettings.h"
#include "fulltext/FullTextIndexer.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstring>
#include <vector>

namespace zelvik::test {

namespace {
struct Entry
{
    const char *name;
    TestFactory make;
};

std::vector<Entry> &registry()
{
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

TestRegistrar::TestRegistrar(const char *name, TestFactory factory)
{
    registry().push_back({name, std::move(factory)});
}

} // namespace zelvik::test

int main(int argc, char **argv)
{
    using namespace zelvik::test;
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // A window's libraries are not indexed in the background unless a test asks for it: the
    // index's own connection would write to libraries whose files other tests compare or lock.
    zelvik::fulltext::FullTextIndexer::setFollowOpenings(false);
    // Code that opens the settings store outside a test's own TempSettings writes here, never
    // into a store that parallel test processes share.
    zelvik::test::TempSettings processSettings;

    const char *only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    bool matched = false;
    int failures = 0;
    for (const Entry &entry : registry()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        matched = true;
        std::unique_ptr<QObject> object = entry.make();
        QStringList args{QString::fromLocal8Bit(argv[0])};
        for (int i = only ? 2 : 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        failures += QTest::qExec(object.get(), args);
    }
    if (only && !matched) {
        qCritical("No test class named %s", only);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
