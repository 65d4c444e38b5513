# A lit test format for a suite of executables: NAME runs with NAME.in as its
# input within a time limit; it passes when its standard output is NAME.out
# and its status is 0.  In a module of its own so that lit's workers can
# unpickle it.
import os
import subprocess

import lit.formats
import lit.Test


class ExpectedOutput(lit.formats.base.TestFormat):
    def getTestsInDirectory(self, testSuite, path_in_suite, litConfig, localConfig):
        folder = testSuite.getSourcePath(path_in_suite)
        for name in sorted(os.listdir(folder)):
            if name.endswith('.out'):
                yield lit.Test.Test(testSuite, path_in_suite + (name[:-len('.out')],), localConfig)

    def execute(self, test, litConfig):
        program = test.getSourcePath()
        with open(program + '.in', 'rb') as stdin:
            try:
                run = subprocess.run([program], stdin=stdin, capture_output=True, timeout=10)
            except subprocess.TimeoutExpired:
                return lit.Test.TIMEOUT, 'timed out after 10 s'
        with open(program + '.out', 'rb') as expected:
            if run.stdout != expected.read():
                return lit.Test.FAIL, 'wrong output'
        if run.returncode != 0:
            return lit.Test.FAIL, 'exit status %d' % run.returncode
        return lit.Test.PASS, ''
