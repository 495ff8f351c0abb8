import QtQuick

Window {
    thisPropertyDoesNotExist: 1
}
