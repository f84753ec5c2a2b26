#pragma once
// The code of the DbError a call throws, for tests of the engine's failures:
//
//   QCOMPARE(test::errorCode([&] { rs.moveNext(); }), SQLITE_MISUSE);

#include "store/engine/DbError.h"

#include <functional>

namespace zelvik::test {

// DbError::code() of what `f` throws; 0 when it throws nothing (other exceptions pass through).
inline int errorCode(const std::function<void()> &f)
{
    try {
        f();
    } catch (const db::DbError &e) {
        return e.code();
    }
    return 0;
}

} // namespace zelvik::test
