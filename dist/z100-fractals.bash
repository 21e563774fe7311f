# SPDX-License-Identifier: MIT
# bash completion for the z100-fractals programs: mandelbrot-explorer,
# mandelbrot-direct, sierpinski-triangle and gfx-example (the options that set
# up the emulated machine, and gfx-example's mode).

_z100_fractals() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --display)
      COMPREPLY=($(compgen -W 'auto window terminal none' -- "$cur"))
      return ;;
    --aspect)
      COMPREPLY=($(compgen -W 'display square' -- "$cur"))
      return ;;
    --term-graphics)
      COMPREPLY=($(compgen -W 'auto kitty iterm2 sixel symbols none' -- "$cur"))
      return ;;
    --capture-dir)
      _filedir -d
      return ;;
    --screenshot)
      _filedir png
      return ;;
    --dump-video)
      _filedir
      return ;;
    --record)
      _filedir gif
      return ;;
    --scale | --pace | --keys | --clock | --record-seconds | --help | --version)
      return ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--display= --aspect= --scale --capture-dir --term-graphics=
      --pace --keys --clock --screenshot --dump-video --record --record-seconds --help --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  # gfx-example's mode comes first, before the machine's options.
  if [[ ${words[0]##*/} == gfx-example && $cword -eq 1 ]]; then
    COMPREPLY=($(compgen -W 'z100-240 z100-480 cga-320 cga-640 cga-400 ega bios-4 bios-10h' -- "$cur"))
  fi
} &&
  complete -F _z100_fractals mandelbrot-explorer mandelbrot-direct sierpinski-triangle gfx-example
