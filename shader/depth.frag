#version 120

// Scene colour with the linear depth as alpha, scaled.
uniform sampler2D depthtexture;
uniform sampler2D colortexture;
uniform vec2 dep;
uniform float alpha;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float d = texture2D(depthtexture, uv).r;
    float z = dep.x * dep.y / (dep.y - d * (dep.y - dep.x));
    gl_FragColor = vec4(texture2D(colortexture, uv).rgb, clamp(z / dep.y * alpha, 0.0, 1.0));
}
