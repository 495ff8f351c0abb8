import QtQuick

// A root that is an item: the engine gives it a window.
Rectangle {
    objectName: "testRoot"
    color: "#f1d38a"
}
