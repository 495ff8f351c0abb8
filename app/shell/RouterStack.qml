import QtQuick
import QtQuick.Controls
import Corvane

// The page stack that carries out what the Router asks; the router keeps the logic.
StackView {
    id: stack

    // Tools that take pictures turn the transitions off.
    property bool animated: true

    Connections {
        target: Router
        function onStackChange(operation, id, page, inputs, count) {
            const how = stack.animated ? StackView.PushTransition : StackView.Immediate;
            switch (operation) {
            case Router.Push: {
                const item = stack.push(page, inputs, how);
                if (item) Router.attach(id, item); else Router.failed(id);
                break;
            }
            case Router.Replace: {
                const item = stack.replace(page, inputs, stack.animated ? StackView.ReplaceTransition : StackView.Immediate);
                if (item) Router.attach(id, item); else Router.failed(id);
                break;
            }
            case Router.Pop:
                stack.pop(stack.get(Math.max(0, stack.depth - 1 - count)),
                          stack.animated ? StackView.PopTransition : StackView.Immediate);
                break;
            case Router.PopToRoot:
                stack.pop(null, stack.animated ? StackView.PopTransition : StackView.Immediate);
                break;
            }
        }
    }
}
