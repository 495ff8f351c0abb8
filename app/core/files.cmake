# App core: the brand theme (the sealed box is listed with the data unit).
list(APPEND APP_SOURCES core/theme.h core/theme.cpp)
list(APPEND APP_RESOURCES
  assets/fonts/material-icons.ttf
  assets/fonts/material-icons-outlined.ttf
  assets/fonts/LICENSE)
