# Every writer failed at each of its steps with each real error, checked and counted.
list(APPEND TEST_SOURCES tst_faultcampaign.cpp)
list(APPEND TEST_CLASSES TestFaultCampaign)
