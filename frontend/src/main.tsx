import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "leaflet/dist/leaflet.css";
import "./styles/index.css";
import { installErrorCapture } from "./errors/installErrorCapture";
import { AppErrorBoundary } from "./errors/AppErrorBoundary";
import { chooseRootComponent } from "./app/chooseRootComponent";

installErrorCapture();

const Root = chooseRootComponent(window.location.search);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppErrorBoundary>
      <Root />
    </AppErrorBoundary>
  </StrictMode>,
);
