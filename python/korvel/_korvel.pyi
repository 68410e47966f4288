# Types of the compiled part of korvel; the package korvel is its documented face.
from typing import Any, Callable, Optional

import numpy as np
import numpy.typing as npt

version: str
configuration_names: list[str]
population_names: list[str]
entry_names: list[str]
entry_columns: list[str]

class RunResult:
    exit_status: int
    message: str
    interrupted: bool
    thickness: npt.NDArray[np.float32]
    energy: npt.NDArray[np.float32]
    charges: npt.NDArray[np.int32]
    fractions: npt.NDArray[np.float32]
    qmean_in: npt.NDArray[np.float32]
    qmean_out: npt.NDArray[np.float32]
    width: npt.NDArray[np.float32]
    stopping_power: npt.NDArray[np.float32]
    configurations: npt.NDArray[np.float32]
    populations: npt.NDArray[np.float32]
    integrator_steps: npt.NDArray[np.int32]
    refresh_thickness: npt.NDArray[np.float32]
    refresh_energy: npt.NDArray[np.float32]
    refresh_qmean: npt.NDArray[np.float32]
    refresh_values: npt.NDArray[np.float32]
    summary_json: Optional[str]
    def best(self, charge: int) -> tuple[int, float, float]: ...
    def write(self, folder: str) -> None: ...

def run(case: Optional[str], keywords: dict[str, Any], best: Any, equilibrium_tolerance: Any,
        progress: Optional[Callable[[float], Any]]) -> RunResult: ...
def scan(case: Optional[str], keywords: dict[str, Any], axes: dict[str, Any], best: Any,
         equilibrium_tolerance: Any, jobs: Any,
         progress: Optional[Callable[[int, int], Any]]) -> tuple[list[Optional[RunResult]], list[int], str, str]: ...
def write_whole(path: str, text: str) -> None: ...
def stopping(projectile: Any, energies: npt.NDArray[np.float64], target: Any, mass: Any, thickness: Any,
             effective_charge: str, graphite_icru90: bool
             ) -> tuple[npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.float64],
                        Optional[npt.NDArray[np.float64]], Optional[npt.NDArray[np.bool_]]]: ...
def materials() -> list[dict[str, Any]]: ...
def cross_sections(keywords: dict[str, Any]) -> tuple[npt.NDArray[np.float32], float, float]: ...
