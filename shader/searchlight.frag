#version 120

// The beam: bright at the lamp, fading along the cone, soft at its silhouette.
uniform sampler2D beamtexture;
varying vec3 eye;
varying vec3 eyeNormal;
void main()
{
    float along = clamp(gl_TexCoord[0].t, 0.0, 1.0);
    float edge = abs(dot(normalize(eyeNormal), normalize(-eye)));
    float dust = 0.7 + 0.3 * texture2D(beamtexture, gl_TexCoord[0].st * vec2(1.0, 4.0)).r;
    float a = (1.0 - along) * (1.0 - along) * edge * dust;
    gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * a);
}
