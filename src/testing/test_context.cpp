/*
 * The AlertContext base is built first, then the engine on its members, then the context referring
 * to both.
 */
#include "testing/test_context.h"

namespace campofix::test_support {

TestContext::TestContext(TestContextOptions options)
    : AlertContext(options), tables(fs, errors, clock), ctx{console, tables, errors,
                                                            fs,      clock,  chain} {}

}  // namespace campofix::test_support
