# Settings store, Prompts (scripted and real) and the desktop layer.
list(APPEND TEST_SOURCES tst_settings.cpp tst_prompts.cpp tst_desktop.cpp)
list(APPEND TEST_CLASSES TestSettings TestScriptedPrompts TestQtPrompts TestDesktop)
# ScriptedPromptsFailures (tst_prompts.cpp) is run by TestScriptedPrompts in a child process.
