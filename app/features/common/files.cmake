# Shared views, formatters, navigation and messages.
list(APPEND APP_SOURCES
  features/common/formatters.h features/common/formatters.cpp
  features/common/view_rules.h features/common/view_rules.cpp
  features/common/toast.h features/common/toast.cpp
  features/common/links.h features/common/links.cpp
  features/common/rounded_image.h features/common/rounded_image.cpp
  features/common/spinner_arc.h features/common/spinner_arc.cpp)
list(APPEND APP_QML
  features/common/Icon.qml
  features/common/IconButton.qml
  features/common/FocusRing.qml
  features/common/BrandToolTip.qml
  features/common/BrandButton.qml
  features/common/BrandCard.qml
  features/common/BrandChip.qml
  features/common/BrandTextField.qml
  features/common/AppBar.qml
  features/common/ScrollPage.qml
  features/common/KeyboardScroll.qml
  features/common/ToastBar.qml
  features/common/Spinner.qml
  features/common/ExpandTile.qml
  features/common/StatTile.qml
  features/common/StatRow.qml
  features/common/Meter.qml
  features/common/SectionTitle.qml
  features/common/ActionCard.qml
  features/common/Pill.qml
  features/common/ErrorPanel.qml
  features/common/Readable.qml
  features/common/LazyPopup.qml
  features/common/LinkText.qml)
list(APPEND APP_LIBS url_launcher Qt6::QuickControls2)
