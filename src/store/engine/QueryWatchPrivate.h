#pragma once
// Internal to the engine layer: how Connection times the steps of its statements for the
// QueryWatch (QueryWatch.h).

struct sqlite3_stmt;

namespace zelvik::db::detail {

// Virtual machine steps between two calls of the progress handler: often enough to answer
// within a few milliseconds, rarely enough to cost nothing measurable.
inline constexpr int kProgressSteps = 1000;

// The progress handler every connection sets (context unused). Returns non-zero to stop.
int queryProgress(void *context);

// Brackets one sqlite3_step() of `stmt`: starts or continues the run's clock.
class QueryStep
{
public:
    explicit QueryStep(sqlite3_stmt *stmt);
    ~QueryStep();
    QueryStep(const QueryStep &) = delete;
    QueryStep &operator=(const QueryStep &) = delete;
    // Call when sqlite3_step() has returned: ends the busy time (the watch's end()). True when
    // the watch stopped the statement.
    bool finish();

private:
    bool m_active = false;
};

} // namespace zelvik::db::detail
