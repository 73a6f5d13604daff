// Placeholder until the interface frame lands: shows the product name and
// sets the window title the way the frame does.
interface DesktopBridge {
  invoke(name: string, args?: object): Promise<unknown>;
}

const bridge = (window as unknown as { __VELMARIS__?: DesktopBridge }).__VELMARIS__;
const title = "Velmaris — Dashboard";
const root = document.getElementById("root");
if (root) root.textContent = "Velmaris";
if (bridge) {
  void bridge.invoke("plugin:window|set_title", { value: title });
} else {
  document.title = title;
}
