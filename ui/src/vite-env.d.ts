/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The processor this build is for ("x86_64", "aarch64"), set by the CMake build. */
  readonly VITE_VELMARIS_ARCH?: string;
}
