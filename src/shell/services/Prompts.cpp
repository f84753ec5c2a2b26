/*
 * Keeps the one process-wide pointer through which prompts are reached; setInstance swaps it
 * without deleting the object it replaces.
 */
#include "shell/services/Prompts.h"

namespace zelvik {

namespace {
Prompts *g_prompts = nullptr;
}

Prompts::~Prompts() = default;

Prompts &Prompts::instance()
{
    Q_ASSERT_X(g_prompts, "Prompts::instance", "no Prompts implementation installed");
    return *g_prompts;
}

Prompts *Prompts::setInstance(Prompts *prompts)
{
    Prompts *previous = g_prompts;
    g_prompts = prompts;
    return previous;
}

} // namespace zelvik
