#pragma once
// Test classes register themselves; the shared main() of zelvik_test_support runs them.
//
//   class TestRecordset : public QObject { Q_OBJECT ... };
//   ZELVIK_TEST(TestRecordset)
//   #include "tst_recordset.moc"
//
// Without arguments every registered class runs; with a class name as the first argument only
// that class runs, and the remaining arguments go to QTest (function names, -v2 ...).
// The main() creates a QApplication on the platform CTest sets (offscreen) and enables
// QStandardPaths test mode.

#include <QObject>
#include <QtTest>
#include <functional>
#include <memory>

namespace zelvik::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

struct TestRegistrar
{
    TestRegistrar(const char *name, TestFactory factory);
};

} // namespace zelvik::test

#define ZELVIK_TEST(Cls)                                                                           \
    static const zelvik::test::TestRegistrar zelvikTestRegistrar_##Cls(                            \
        #Cls, [] { return std::unique_ptr<QObject>(new Cls); });
