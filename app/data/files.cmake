# Service client, records and application state.
list(APPEND APP_SOURCES
  core/sealed_box.h core/sealed_box.cpp
  data/models.h data/models.cpp
  data/bank_exception.h data/bank_exception.cpp
  data/backend_port.h data/backend_port.cpp
  data/bank.h data/bank.cpp
  data/app_state.h data/app_state.cpp
  data/sync_wait.h)
list(APPEND APP_LIBS backend_client)
