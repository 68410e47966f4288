"""korvel: charge states of fast heavy ions after a foil or gas target.

korvel integrates rate equations for the projectile's 1s…3d subshell populations through the
target (capture, ionization, excitation, radiative and Auger decay, and the energy loss when a
stopping line is given) and tells which charge states leave the target at every thickness.

    >>> import korvel
    >>> run = korvel.run(projectile="Kr", charge=26, energy=20, target="C", thickness=20)
    >>> run.summary["exit"]["qmean"]

The keywords are the case file's keys (thickness in mg/cm², energy in MeV/u); the arrays hold
exactly the floats that ``korvel run`` writes into its tables (float32, thickness in µg/cm²).

Functions: run, scan, cross_sections, stopping, materials. Results: Run, Scan, CrossSections,
Equilibrium, Best, StoppingPower, Material.
Errors: Error and its kinds InputError, RefusedError, IntegrationError, FileError; warnings
about the model's limits come as ValidityWarning.
"""
from __future__ import annotations

import io
import json
import os
import warnings as _warnings
from typing import Any, Callable, Mapping, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _korvel

__all__ = [
    "run", "scan", "cross_sections", "stopping", "materials", "Run", "Scan", "CrossSections", "Equilibrium",
    "Best", "StoppingPower", "Material",
    "Error", "InputError", "RefusedError", "IntegrationError", "FileError", "ValidityWarning",
    "__version__",
]

__version__: str = _korvel.version

PathLike = Union[str, "os.PathLike[str]"]


# ---- Errors ----

class Error(Exception):
    """A case korvel cannot calculate; the subclasses tell why (the exit statuses of the command line)."""

    def __init__(self, message: str, run: Optional["Run"] = None) -> None:
        super().__init__(message)
        self.message = message
        #: The rows the calculation reached before it stopped, when it had started.
        self.run = run


class InputError(Error, ValueError):
    """A wrong keyword, type or value, or a case file that cannot be read as a case.

    ``key`` names where the value was given (``"charge="``, ``"kr26.toml:3:10: projectile.charge"``),
    ``found`` what was there and ``accepted`` what would be taken, as the command line words them.
    """

    def __init__(self, message: str, run: Optional["Run"] = None) -> None:
        super().__init__(message, run)
        key, _, rest = message.partition(": found ")
        found, _, accepted = rest.partition("; accepted: ")
        self.key: Optional[str] = key if rest else None
        self.found: Optional[str] = found if rest else None
        self.accepted: Optional[str] = accepted if rest else None


class RefusedError(InputError):
    """A value outside what the model takes: a charge beyond the 28 electrons it follows, an energy
    or thickness beyond the formulas' range, the classic input checks, ions that stop. A kind of
    InputError (a value the user can change), with the same ``key``, ``found`` and ``accepted``.
    """


class IntegrationError(Error, RuntimeError):
    """The integrator gave up, or a fatal numerical message; ``run`` holds the rows reached."""


class FileError(Error, OSError):
    """A case file, stopping table or result file that cannot be read or written."""


class ValidityWarning(UserWarning):
    """A result outside what the model can be trusted with (slow, highly charged ions; the
    28-electron limit; energies outside 1 to 1000 MeV/u)."""


_ERRORS = {2: InputError, 3: RefusedError, 4: IntegrationError, 5: FileError}


# ---- Results ----

class Equilibrium(NamedTuple):
    """The equilibrium of a run: ``thickness`` (µg/cm²) where every charge-state fraction has
    settled within ``tolerance`` percentage points of the exit distribution over at least the
    second half of the run, or None with the ``reason``; ``settled_from`` is the first thickness
    from which every later one is settled."""

    thickness: Optional[float]
    tolerance: float
    settled_from: Optional[float]
    reason: str


class Best(NamedTuple):
    """The thickness (µg/cm²) where the fraction (percent) of one charge state is largest;
    float32, the values of the arrays."""

    charge: int
    thickness: np.float32
    fraction: np.float32


class CrossSections:
    """The 38 reference cross sections (10⁻²⁰ cm²) at the start of a run and at every refresh.

    ``thickness``, ``energy`` and ``qmean`` (the mean charge they were computed for) have one
    value per set; ``values`` is sets × 38 in the order of ``names`` (the entry names of the
    input review, as the ``cross_sections=`` keyword takes them); ``columns`` are the column
    names of cross_sections.csv. ``cs["1s Ionization"]`` is one entry at every set.
    """

    names: tuple = tuple(_korvel.entry_names)
    columns: tuple = tuple(_korvel.entry_columns)

    def __init__(self, thickness: np.ndarray, energy: np.ndarray, qmean: np.ndarray, values: np.ndarray) -> None:
        self.thickness = thickness
        self.energy = energy
        self.qmean = qmean
        self.values = values

    def __getitem__(self, name: str) -> np.ndarray:
        folded = [n.lower() for n in self.names]
        if name.lower() not in folded:
            raise KeyError(name)
        return self.values[:, folded.index(name.lower())]

    def __len__(self) -> int:
        return len(self.thickness)

    def __repr__(self) -> str:
        return f"<korvel.CrossSections: {len(self)} sets of {len(self.names)} entries>"

    def to_pandas(self) -> Any:
        """cross_sections.csv as a pandas DataFrame."""
        pandas = _pandas()
        frame = pandas.DataFrame(self.values, columns=list(self.columns))
        frame.insert(0, "qmean", self.qmean)
        frame.insert(0, "energy_MeV_u", self.energy)
        frame.insert(0, "thickness_ug_cm2", self.thickness)
        return frame


class Run:
    """One case's calculation: a row at every output thickness, float32 arrays.

    Attributes
    ----------
    thickness : (rows,) µg/cm²
    energy : (rows,) MeV/u on the stopping line at each thickness
    charges : (charges,) the charge states from ZP down to max(0, ZP − 28), the columns of fractions
    fractions : (rows, charges) percent of the ions leaving with each charge
    qmean_in, qmean_out, width : (rows,) mean charge inside and after the target, width of the exit charge
    stopping_power : (rows,) MeV/(mg/cm²), the stopping the calculation used at each energy (0 with stopping="off")
    configurations : (rows, 10) percent, columns ``configuration_names``
    populations : (rows, 6) mean populations y1s … y3d, columns ``population_names``
    integrator_steps : (rows,) the integrator's steps that reached each thickness
    cross_sections : CrossSections, the sets at the start and at every refresh
    summary : dict, that of summary.json (None for a run that stopped)
    equilibrium : Equilibrium
    warnings : list of the validity warnings
    inputs : dict, the case as used with every default filled in
    """

    configuration_names: tuple = tuple(_korvel.configuration_names)
    population_names: tuple = tuple(_korvel.population_names)

    def __init__(self, result: "_korvel.RunResult") -> None:
        self._result = result
        self.thickness: np.ndarray = result.thickness
        self.energy: np.ndarray = result.energy
        self.charges: np.ndarray = result.charges
        self.fractions: np.ndarray = result.fractions
        self.qmean_in: np.ndarray = result.qmean_in
        self.qmean_out: np.ndarray = result.qmean_out
        self.width: np.ndarray = result.width
        self.stopping_power: np.ndarray = result.stopping_power
        self.configurations: np.ndarray = result.configurations
        self.populations: np.ndarray = result.populations
        self.integrator_steps: np.ndarray = result.integrator_steps
        self.cross_sections = CrossSections(result.refresh_thickness, result.refresh_energy,
                                            result.refresh_qmean, result.refresh_values)
        text = result.summary_json
        self.summary: Optional[dict] = json.loads(text) if text is not None else None

    @property
    def complete(self) -> bool:
        """True when the calculation reached the end of the target."""
        return self.summary is not None

    @property
    def inputs(self) -> Optional[dict]:
        return self.summary["inputs"] if self.summary else None

    @property
    def warnings(self) -> list:
        return list(self.summary["warnings"]) if self.summary else []

    @property
    def equilibrium(self) -> Optional[Equilibrium]:
        if not self.summary:
            return None
        e = self.summary["equilibrium"]
        return Equilibrium(e["thickness_ug_cm2"], e["tolerance_pp"], e["settled_from_ug_cm2"], e["reason"])

    def best(self, q: int) -> Best:
        """The thickness (µg/cm²) that gives the most of charge state ``q``, and that fraction
        (percent); the first such thickness on ties. InputError for a charge the run does not have."""
        charge, thickness, fraction = self._result.best(q)
        return Best(charge, np.float32(thickness), np.float32(fraction))

    def fraction(self, q: int) -> np.ndarray:
        """The fraction (percent) of charge state ``q`` at every thickness."""
        where = np.flatnonzero(self.charges == q) if isinstance(q, (int, np.integer)) else []
        if len(where) == 0:
            raise InputError(f"fraction(q): found {q!r}; accepted: a charge state of the run, "
                             f"from {self.charges[-1]} to {self.charges[0]}")
        return self.fractions[:, where[0]]

    def to_pandas(self) -> dict:
        """The four tables as pandas DataFrames, keyed "fractions", "configurations",
        "populations", "cross_sections", with the columns of the CSV files."""
        pandas = _pandas()
        base = {"thickness_ug_cm2": self.thickness, "energy_MeV_u": self.energy}

        def frame(values: np.ndarray, columns: Sequence[str], extra: Optional[dict] = None) -> Any:
            data = dict(base)
            data.update({name: values[:, i] for i, name in enumerate(columns)})
            data.update(extra or {})
            return pandas.DataFrame(data)

        return {
            "fractions": frame(self.fractions, [f"q{q}" for q in self.charges],
                               {"qmean_in": self.qmean_in, "qmean_out": self.qmean_out, "width": self.width,
                                "stopping_MeV_per_mg_cm2": self.stopping_power}),
            "configurations": frame(self.configurations, self.configuration_names),
            "populations": frame(self.populations, self.population_names),
            "cross_sections": self.cross_sections.to_pandas(),
        }

    def write(self, folder: PathLike) -> None:
        """Writes the files of ``korvel run`` into ``folder`` (made if needed): fractions.csv,
        configurations.csv, populations.csv, cross_sections.csv and, for a complete run,
        summary.json, each whole (under a temporary name, then renamed over its place)."""
        self._result.write(os.fspath(folder))

    def __repr__(self) -> str:
        if not len(self.thickness):
            return "<korvel.Run: no rows>"
        last = float(self.thickness[-1])
        state = "" if self.complete else ", stopped"
        return (f"<korvel.Run: {len(self.thickness)} rows to {last:g} µg/cm², "
                f"exit qmean {float(self.qmean_out[-1]):.3f}{state}>")


class Scan:
    """The runs of a scan, one per point in the order of scan.csv (the last axis varying fastest).

    ``runs`` holds a Run per point (None where the case of the point was refused before it ran),
    ``points`` a dict per point as scan.json has it (``point``, ``folder``, the axis values,
    ``status``, ``message``, the answers and ``inputs``) with its ``exit_status``; ``table`` is
    scan.csv as a dict of numpy columns, ``csv`` and ``json`` the texts of scan.csv and
    scan.json. A failed point does not stop the scan: its status says why.
    """

    def __init__(self, runs: list, points: list, csv: str, json_text: str) -> None:
        self.runs: list = runs
        self.points: list = points
        self.csv: str = csv
        self.json: str = json_text
        self.table: dict = _columns(csv)

    def __len__(self) -> int:
        return len(self.runs)

    def __getitem__(self, index: int) -> Optional[Run]:
        return self.runs[index]

    def __iter__(self):
        return iter(self.runs)

    @property
    def failed(self) -> list:
        """The points that did not complete."""
        return [p for p in self.points if p["exit_status"] != 0]

    def to_pandas(self) -> Any:
        """scan.csv as a pandas DataFrame."""
        return _pandas().read_csv(io.StringIO(self.csv))

    def write(self, folder: PathLike) -> None:
        """Writes scan.csv, scan.json and each run's files into its point's folder, as ``korvel scan`` does."""
        folder = os.fspath(folder)
        os.makedirs(folder, exist_ok=True)
        for run, point in zip(self.runs, self.points):
            if run is not None:
                run.write(os.path.join(folder, point["folder"]))
        for name, text in (("scan.csv", self.csv), ("scan.json", self.json)):
            _korvel.write_whole(os.path.join(folder, name), text)

    def __repr__(self) -> str:
        return f"<korvel.Scan: {len(self.runs)} points, {len(self.failed)} failed>"


# ---- Functions ----

def run(projectile: Union[str, int, None] = None, charge: Optional[int] = None, energy: Optional[float] = None,
        target: Union[str, int, None] = None, thickness: Union[float, str, None] = None, *,
        case: Optional[PathLike] = None, mass: Optional[float] = None, density: Optional[float] = None,
        target_mass: Optional[float] = None, pressure: Optional[str] = None, temperature: Optional[float] = None,
        steps: Union[Mapping[str, float], Sequence[float], None] = None,
        tolerance: Union[Mapping[str, float], Sequence[float], None] = None,
        stopping: Union[PathLike, Sequence[Sequence[float]], None] = None,
        cross_sections: Optional[Mapping[str, float]] = None,
        best: Optional[int] = None, equilibrium_tolerance: float = 1.0,
        progress: Optional[Callable[[float], Any]] = None, **unknown: Any) -> Run:
    """Calculates one case and returns its Run.

    The case is given by keywords, by a case file ``case="kr26.toml"``, or both (the keywords
    win over the file, as options win on the command line):

    projectile : element symbol ("Kr") or atomic number
    target : element symbol or atomic number, formula ("CH2") or material ("mylar")
    charge : incident charge state, at most 28 electrons
    energy : incident energy, MeV/u
    thickness : target thickness, mg/cm², or a text with its unit ("88 um", "20000 ug/cm2")
    mass, target_mass : masses in u (default: most abundant isotope, standard atomic weight)
    density : target density, g/cm³ (default: the element's or material's)
    pressure, temperature : a gas target's pressure with its unit ("1 bar") and temperature in K
    steps : {"min": 1, "max": 1000} or (min, max), thickness steps in µg/cm²
    tolerance : {"relative": 1e-4, "absolute": 1e-7} or (relative, absolute)
    stopping : "builtin" (default: the built-in stopping model), "off", [[E1, S1], [E2, S2]] (MeV/u,
        MeV/(mg/cm²)), or the path of a stopping-power table
    cross_sections : scale factors by entry name, {"1s Ionization": 1.2}
    best : a charge state whose best thickness the summary gives
    equilibrium_tolerance : percentage points of the equilibrium rule
    progress : called with the thickness reached (µg/cm²) at every output thickness

    Raises InputError (a wrong keyword, type or value), RefusedError, IntegrationError or
    FileError; each names what was wrong. Ctrl-C stops the calculation at its next output
    thickness with KeyboardInterrupt. Validity warnings come as ValidityWarning.
    """
    keywords = _keywords(locals(), unknown)
    result = _korvel.run(_path(case), keywords, best, equilibrium_tolerance, progress)
    return _finished(result)


def scan(projectile: Union[str, int, None] = None, charge: Any = None, energy: Any = None,
         target: Any = None, thickness: Any = None, *, case: Optional[PathLike] = None,
         mass: Optional[float] = None, density: Optional[float] = None, target_mass: Optional[float] = None,
         pressure: Optional[str] = None, temperature: Optional[float] = None,
         steps: Union[Mapping[str, float], Sequence[float], None] = None,
         tolerance: Union[Mapping[str, float], Sequence[float], None] = None,
         stopping: Union[PathLike, Sequence[Sequence[float]], None] = None,
         cross_sections: Optional[Mapping[str, float]] = None,
         best: Optional[int] = None, equilibrium_tolerance: float = 1.0, jobs: Optional[int] = None,
         progress: Optional[Callable[[int, int], Any]] = None, **unknown: Any) -> Scan:
    """Calculates every combination of the axes and returns a Scan.

    The axes are ``energy``, ``target``, ``charge`` and ``thickness`` given as lists or arrays
    (``energy=[10, 20, 50]``, ``target=["C", "Al", "Au"]``), or as texts of the command line
    (``energy="10:100:10"``, ``charge="20:26"``); a single value is no axis, and the case file's
    [scan] section gives axes too. The other keywords are those of run(). The points run side
    by side on ``jobs`` threads (default: the machine's cores), each with the numbers it would
    have alone. ``progress`` is called with (points done, points). Ctrl-C stops every point and
    raises KeyboardInterrupt.
    """
    given = locals()
    axes = {name: given[name] for name in ("energy", "target", "charge", "thickness")
            if given[name] is not None and _is_axis(given[name])}
    for name in axes:
        given[name] = None
    keywords = _keywords(given, unknown)
    runs, statuses, csv, json_text = _korvel.scan(_path(case), keywords, axes, best, equilibrium_tolerance, jobs,
                                                  progress)
    runs = [None if r is None else Run(r) for r in runs]
    for result in runs:
        if result is not None:
            _warn(result, stacklevel=2)
    points = json.loads(json_text)["points"]
    for point, status in zip(points, statuses):
        point["exit_status"] = status
    return Scan(runs, points, csv, json_text)


def cross_sections(projectile: Union[str, int, None] = None, charge: Optional[int] = None,
                   energy: Optional[float] = None, target: Union[str, int, None] = None, *,
                   mass: Optional[float] = None, density: Optional[float] = None,
                   target_mass: Optional[float] = None, cross_sections: Optional[Mapping[str, float]] = None,
                   **unknown: Any) -> dict:
    """The 38 reference cross sections (10⁻²⁰ cm²) of the projectile at the incident energy
    and charge in the target, scaled by ``cross_sections``: a dict by entry name of the input
    review ("1s MEC", "1s Ionization", …), float32 values. They are the first row of the
    cross_sections.csv of a run of the same case."""
    keywords = _keywords(locals(), unknown)
    values, _, _ = _korvel.cross_sections(keywords)
    return dict(zip(CrossSections.names, values))


class StoppingPower(NamedTuple):
    """What the built-in stopping model gives the ion at each energy, float64 arrays shaped like
    the energies (floats for one energy).

    electronic, nuclear, total : stopping powers of the whole ion in MeV/(mg/cm²); the energy per
        u falls by S/A MeV/u per mg/cm² (A the ion's mass in u)
    range : CSDA range in mg/cm², down to 0.01 MeV/u, the lowest energy of the model
    energy_after : with ``thickness=``, the energy in MeV/u after it, NaN where the ion stops
        inside; None without
    stopped : with ``thickness=``, True where the ion stops inside it; None without
    """

    electronic: Any
    nuclear: Any
    total: Any
    range: Any
    energy_after: Any
    stopped: Any


def stopping(projectile: Union[str, int], energy: Any, target: Union[str, int, Mapping[Union[str, int], float]], *,
             thickness: Optional[float] = None, mass: Optional[float] = None,
             effective_charge: str = "pierce-blann", graphite_icru90: bool = False) -> StoppingPower:
    """The built-in stopping model's answers, as ``korvel stopping`` gives them: an ion of
    ``projectile`` (symbol or atomic number, ``mass`` in u, default the most abundant isotope) at
    ``energy`` MeV/u (a number or an array, 0.01 to 1000) in ``target``.

    target : an element ("C", 6), a formula ("CH2", "Al2O3") or a material of materials()
        ("mylar"), as run() takes them, or a compound by mass fraction ``{"H": 0.112, "O": 0.888}``
        (mass parts serve as well: they are normalised); compounds by Bragg's rule
    thickness : mg/cm²; gives ``energy_after`` and ``stopped``
    effective_charge : the ion's charge in the Bethe branch: "pierce-blann", "hubert" or "bare"
    graphite_icru90 : I = 81 eV for carbon instead of 78 eV

    >>> S = korvel.stopping("U", [5, 11.4], "mylar", thickness=5)
    >>> S.range, S.energy_after

    Raises InputError (RefusedError for an energy outside the model) naming the keyword. The
    stopping power of a case's own energy loss is given by ``stopping=`` of run().
    """
    try:
        energies = np.asarray(energy, dtype=np.float64)
    except (TypeError, ValueError):
        raise InputError(f"energy=: found {energy!r}; accepted: energies in MeV/u, a number or an array") from None
    if not isinstance(effective_charge, str):
        raise InputError(f"effective_charge=: found {effective_charge!r}; accepted: \"pierce-blann\", \"hubert\" or \"bare\"")
    answers = _korvel.stopping(projectile, np.ascontiguousarray(energies.ravel()), target, mass, thickness,
                               effective_charge, bool(graphite_icru90))

    def shaped(values: Optional[np.ndarray]) -> Any:
        if values is None:
            return None
        return values.reshape(energies.shape) if energies.ndim else values[0].item()

    electronic, nuclear, range_, after, stopped = map(shaped, answers)
    return StoppingPower(electronic, nuclear, electronic + nuclear, range_, after, stopped)


class Material(NamedTuple):
    """A material of the table that targets name (``target="mylar"``), as ``korvel materials``
    lists it.

    name : the name run() and stopping() take, in any letter case, like each of ``aliases``
    formula : the chemical formula, None for a mixture given by mass fractions
    mass_fractions : {symbol: mass fraction} of its elements, from the formula or the table
    density : g/cm³; a gas's at 1 atm and 20 °C (a gas target takes its pressure)
    phase : "solid", "liquid" or "gas"
    source : of the composition and the density
    """

    name: str
    formula: Optional[str]
    mass_fractions: dict[str, float]
    density: float
    phase: str
    source: str
    aliases: tuple[str, ...]


def materials() -> list[Material]:
    """The material table, a Material per entry in the order of ``korvel materials``.

    >>> [m.name for m in korvel.materials() if m.phase == "gas"]
    """
    return [Material(**record) for record in _korvel.materials()]


# ---- Helpers ----

_CASE_KEYWORDS = ("projectile", "charge", "energy", "mass", "target", "thickness", "density", "target_mass",
                  "pressure", "temperature", "steps", "tolerance", "stopping", "cross_sections")


def _keywords(given: dict, unknown: dict) -> dict:
    """The case keywords that were given (not None) among a function's arguments `given`, and an
    InputError for an unknown one, which lists the function's keywords."""
    for name in unknown:
        accepted = ", ".join(key for key in given if key != "unknown")
        raise InputError(f"{name}=: found a keyword that is not one of this function's; accepted: {accepted}")
    return {name: given[name] for name in _CASE_KEYWORDS if name in given and given[name] is not None}


def _path(case: Optional[PathLike]) -> Optional[str]:
    if case is None:
        return None
    if not isinstance(case, (str, os.PathLike)):
        raise InputError(f"case=: found {case!r}; accepted: the path of a case file (TOML)")
    return os.fspath(case)


def _is_axis(value: Any) -> bool:
    """A list, array, Series or range of values, or a text of several ("10,20", "10:100:10")."""
    if isinstance(value, str):
        return ":" in value or "," in value
    try:
        return np.ndim(value) > 0
    except ValueError:  # a ragged list: an axis, which the values' check refuses
        return True


def _warn(result: Run, stacklevel: int) -> None:
    """The run's validity warnings, told at the caller `stacklevel` frames up from here."""
    for text in result.warnings:
        _warnings.warn(text, ValidityWarning, stacklevel=stacklevel + 1)


def _finished(result: "_korvel.RunResult") -> Run:
    """The Run of a result, or the error of how it ended (with the rows reached)."""
    done = Run(result)
    if result.exit_status != 0:
        raise _ERRORS.get(result.exit_status, Error)(result.message.rstrip("\n"), done)
    _warn(done, stacklevel=3)
    return done


def _pandas() -> Any:
    try:
        import pandas
    except ImportError as missing:
        raise ImportError("to_pandas() needs pandas (Debian: python3-pandas)") from missing
    return pandas


def _columns(csv: str) -> dict:
    """scan.csv as columns: numbers as numpy arrays (NaN where empty), texts as lists."""
    import csv as csvmodule
    rows = list(csvmodule.reader(io.StringIO(csv)))
    header, body = rows[0], rows[1:]
    columns = {}
    for i, name in enumerate(header):
        values = [row[i] for row in body]
        try:
            numbers = np.array([float(v) if v != "" else np.nan for v in values], dtype=np.float64)
        except ValueError:
            columns[name] = values
            continue
        whole = all(v != "" and float(v).is_integer() for v in values) and name not in ("energy_MeV_u", "thickness_mg_cm2")
        columns[name] = numbers.astype(np.int64) if whole and values else numbers
    return columns


