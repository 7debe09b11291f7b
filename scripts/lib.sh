# Shared by scripts/run and scripts/test: configure and build, a private PulseAudio, and the filter of the
# programs' console output.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}

# The build's parallel jobs, for both scripts: JOBS, else one per core.
build_jobs() {
  echo "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

configure_build() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLT_WERROR=OFF >/dev/null
}

# Everything: the program, the tools, every test and benchmark (scripts/test).
build_all() {
  configure_build
  cmake --build "$BUILD_DIR" -j "$(build_jobs)"
}

# Only what scripts/run starts: the client, the cloud double, the tour and the probe the client loads for
# it, and the image tool. The client's translation and images are compiled into it; config.ini, fonts.conf,
# the logos and the font links are laid beside it when the build is configured.
RUN_TARGETS=(varnolt clouddouble tour tourprobe genimages)
build_run() {
  configure_build
  cmake --build "$BUILD_DIR" -j "$(build_jobs)" --target "${RUN_TARGETS[@]}"
}

# Starts a private PulseAudio with a null sink "speakers" (48 kHz stereo) and a virtual microphone "mic"
# fed through the null sink "micfeed". Exports PA_RT, XDG_RUNTIME_DIR and PULSE_SERVER.
start_pulse() {
  PA_RT=$(mktemp -d /tmp/varnolt-pulse.XXXXXX)
  export PA_RT
  cat > "$PA_RT/test.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$PA_RT/native
load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers rate=48000 channels=2
load-module module-null-sink sink_name=micfeed sink_properties=device.description=MicFeed rate=16000 channels=1
load-module module-remap-source source_name=mic master=micfeed.monitor source_properties=device.description=VirtualMic
set-default-sink speakers
set-default-source mic
PA
  # No shared memory: with clients coming and going quickly the server's memfd import can trip an
  # assertion and abort (a known PulseAudio fault); copying over the socket costs nothing at these rates.
  # Never idles out, never ends on a client's request, and takes no real-time priority or CPU limit: on a
  # loaded machine the daemon must neither be killed for its CPU use nor starve the tests.
  XDG_RUNTIME_DIR=$PA_RT HOME=$PA_RT pulseaudio --daemonize=yes --system=false --exit-idle-time=-1 \
    --disable-shm=yes --disallow-exit --disallow-module-loading=no --realtime=no --high-priority=no --no-cpu-limit \
    -n -F "$PA_RT/test.pa" --log-target="file:$PA_RT/pulse.log" \
    || { echo "pulseaudio failed to start"; cat "$PA_RT/pulse.log" 2>/dev/null; return 1; }
  export PULSE_SERVER="unix:$PA_RT/native"
  # No test starts before the server answers; under load that can take a while, so wait up to a minute.
  local ready=0
  for _ in $(seq 600); do
    if pactl info >/dev/null 2>&1; then ready=1; break; fi
    sleep 0.1
  done
  if [ "$ready" != 1 ]; then
    echo "pulseaudio does not answer on $PULSE_SERVER"
    cat "$PA_RT/pulse.log" 2>/dev/null
    return 1
  fi
  pactl set-sink-volume speakers 100% >/dev/null 2>&1 || true
  pactl set-sink-mute speakers 0 >/dev/null 2>&1 || true
}

stop_pulse() {
  if [ -n "${PA_RT:-}" ] && [ -d "$PA_RT" ]; then
    local pidfile
    local pid=""
    pidfile=$(ls "$PA_RT"/pulse/pid "$PA_RT"/*/pid 2>/dev/null | head -n 1)
    if [ -n "$pidfile" ]; then pid=$(cat "$pidfile" 2>/dev/null || true); fi
    # A server that ended before it was asked to explains a run of "Connection refused": say why.
    if ! pgrep -f "pulseaudio.*$PA_RT" >/dev/null 2>&1; then
      echo "The private PulseAudio ended during the run; the end of its log:"
      tail -n 30 "$PA_RT/pulse.log" 2>/dev/null || true
    fi
    if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; fi
    pkill -TERM -f "pulseaudio.*$PA_RT" 2>/dev/null || true
    # Gone before its folder is: a daemon that ignores the request is ended outright.
    for _ in $(seq 50); do
      pgrep -f "pulseaudio.*$PA_RT" >/dev/null 2>&1 || break
      sleep 0.1
    done
    pkill -KILL -f "pulseaudio.*$PA_RT" 2>/dev/null || true
    rm -rf "$PA_RT"
  fi
}

# console_filter NAME FILE: copies standard input to FILE line by line as it comes, and shows the warning and
# critical lines (the recorder's [WARN]/[ERROR], Qt's through QT_MESSAGE_PATTERN='[%{type}] %{message}',
# Chromium's :ERROR:) on standard output as "[NAME] line". mawk (Debian's awk) reads a pipe a whole buffer at
# a time unless told to read line by line, which would hold a line back until much more output came.
console_filter() {
  local interactive=()
  if awk -W version 2>&1 | grep -q mawk; then interactive=(-W interactive); fi
  : > "$2"
  awk "${interactive[@]}" -v file="$2" -v name="$1" '
    { print > file; fflush(file) }
    /\[(WARN|ERROR|FATAL|warning|critical|fatal)\]|:(WARNING|ERROR|FATAL):/ { print "[" name "] " $0; fflush() }'
}
